/*
 * Builds the user-facing texts of the program's exceptions; each passes its message to
 * std::runtime_error as UTF-8.
 */
#include "platform/core/Errors.h"
#include "platform/core/SystemMessages.h"

namespace vespera {

Exception::Exception(const QString &message) : std::runtime_error(message.toStdString()) {}

ENTException::ENTException(int code) : ENTException(code, systemMessage(code)) {}

// Code 5 with message "X" gives "5: X".
ENTException::ENTException(int code, const QString &message)
    : Exception(QString::number(code) + QStringLiteral(": ") + message), m_code(code) {}

EListError::EListError(int index)
    : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) {}

EConvertError EConvertError::notInteger(const QString &text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace vespera
