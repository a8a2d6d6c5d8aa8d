/*
 * Returns the product web page for a language. An administrator's address in the machine-wide
 * settings key is used when it qualifies; a missing key, missing value, wrong value type, bad URL
 * or thrown exception all yield the built-in default.
 */
#include "app/WebPage.h"

#include "platform/registry/Registry.h"

#include <QUrl>

namespace vespera {

QString webPageAddress(WebLanguage language)
{
    const bool german = language == WebLanguage::German;
    const QString fallback = german ? DefaultGermanWebPage : DefaultEnglishWebPage;
    try {
        reg::RegKey key;
        // A non-zero result means the key could not be opened.
        if (reg::RegKey::tryOpen(reg::Root::LocalMachine, QStringLiteral("Software\\Quillon Software\\Vespera"),
                                 reg::KEY_QUERY_VALUE, key) != 0)
            return fallback;
        const auto value = key.value(german ? QStringLiteral("WebPageGerman") : QStringLiteral("WebPageEnglish"));
        if (!value || (value->type != reg::REG_SZ && value->type != reg::REG_EXPAND_SZ))
            return fallback;
        QByteArray data = value->data;
        // Stored string data may carry terminating NULs; they are dropped so only the text reaches
        // the strict URL parse.
        while (data.endsWith('\0'))
            data.chop(1);
        const QUrl url(QString::fromUtf8(data), QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            && !url.host().isEmpty())
            return url.toString();
    } catch (const std::exception &) {
        // An unreadable setting falls back to the built-in address.
    }
    return fallback;
}

} // namespace vespera
