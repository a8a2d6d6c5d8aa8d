#pragma once
// Exceptions that carry the text a user sees. Handlers let them reach the
// application's default error box, which shows message() as it stands.

#include <QString>
#include <stdexcept>

namespace vespera {

// The base of every error the program raises on purpose: what() is UTF-8.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message);
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

// A failing call of the registry layer (key not created, invalid data type, ...).
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A failing call of the security and account layer: "code: message", where
// the message is the system text for the code (SystemMessages).
class ENTException : public Exception {
public:
    explicit ENTException(int code);
    ENTException(int code, const QString &message);
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};

// A list index outside its bounds: "List index out of bounds (%d)".
class EListError : public Exception {
public:
    explicit EListError(int index);
};

// A text that does not read as a whole number: "'%s' is not a valid integer value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
    static EConvertError notInteger(const QString &text);
};

} // namespace vespera
