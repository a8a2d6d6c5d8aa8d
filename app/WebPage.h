#pragma once
// The product's web pages. The addresses are settings: administrators may
// override them in the machine-wide settings key ("WebPageEnglish",
// "WebPageGerman"); only http and https addresses are taken from there.

#include <QString>

namespace vespera {

enum class WebLanguage { English, German };

inline const QString DefaultEnglishWebPage = QStringLiteral("https://www.quillon.example/en/vespera/");
inline const QString DefaultGermanWebPage = QStringLiteral("https://www.quillon.example/de/vespera/");

[[nodiscard]] QString webPageAddress(WebLanguage language);

} // namespace vespera
