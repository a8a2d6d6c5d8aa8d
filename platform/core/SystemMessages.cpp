/*
 * Maps the platform's numeric error codes to fixed English texts for display. systemMessage()
 * looks a code up in a table built on first use, and falls back to a generic text that names the
 * code, so a caller always gets something printable.
 */
#include "platform/core/SystemMessages.h"

#include <QHash>

namespace vespera {

// Codes from other layers pass through unchanged, so their values must equal the err constants to
// find a text. For example, the NET_API_STATUS 2221 (NERR_UserNotFound) finds the user-name text,
// and the 1016 that the network functions return for a store failure finds the registry I/O text.
QString systemMessage(int code)
{
    // Built once, on the first call, and never changed afterwards; a function-local static is
    // initialised exactly once, even when the first calls run concurrently. A code in err without
    // an entry here falls through to the generic text, as NerrBase (2100) does.
    static const QHash<int, QString> texts = {
        {err::Success, QStringLiteral("The operation completed successfully.")},
        {err::FileNotFound, QStringLiteral("The system cannot find the file specified.")},
        {err::PathNotFound, QStringLiteral("The system cannot find the path specified.")},
        {err::AccessDenied, QStringLiteral("Access is denied.")},
        {err::InvalidHandle, QStringLiteral("The handle is invalid.")},
        {err::NotEnoughMemory, QStringLiteral("Not enough storage is available to process this command.")},
        {err::InvalidData, QStringLiteral("The data is invalid.")},
        {err::HandleEof, QStringLiteral("Reached the end of the file.")},
        {err::InvalidParameter, QStringLiteral("The parameter is incorrect.")},
        {err::InsufficientBuffer, QStringLiteral("The data area passed to a system call is too small.")},
        {err::InvalidLevel, QStringLiteral("The system call level is not correct.")},
        {err::InvalidName, QStringLiteral("The filename, directory name, or volume label syntax is incorrect.")},
        {err::MoreData, QStringLiteral("More data is available.")},
        {err::NoMoreItems, QStringLiteral("No more data is available.")},
        {err::RegistryCorrupt, QStringLiteral("The configuration registry database is corrupt.")},
        {err::RegistryIoFailed, QStringLiteral("An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, or write out, or flush, one of the files that contain the system's image of the registry.")},
        {err::KeyDeleted, QStringLiteral("Illegal operation attempted on a registry key that has been marked for deletion.")},
        {err::DependentServicesRunning, QStringLiteral("A stop control has been sent to a service that other running services are dependent on.")},
        {err::ServiceRequestTimeout, QStringLiteral("The service did not respond to the start or control request in a timely fashion.")},
        {err::ServiceNoThread, QStringLiteral("A thread could not be created for the service.")},
        {err::ServiceDatabaseLocked, QStringLiteral("The service database is locked.")},
        {err::ServiceAlreadyRunning, QStringLiteral("An instance of the service is already running.")},
        {err::ServiceDisabled, QStringLiteral("The service cannot be started, either because it is disabled or because it has no enabled devices associated with it.")},
        {err::ServiceDoesNotExist, QStringLiteral("The specified service does not exist as an installed service.")},
        {err::ServiceCannotAcceptControl, QStringLiteral("The service cannot accept control messages at this time.")},
        {err::ServiceNotActive, QStringLiteral("The service has not been started.")},
        {err::ServiceStartHang, QStringLiteral("After starting, the service hung in a start-pending state.")},
        {err::NoneMapped, QStringLiteral("No mapping between account names and security IDs was done.")},
        {err::InvalidAcl, QStringLiteral("The access control list (ACL) structure is invalid.")},
        {err::InvalidSid, QStringLiteral("The security ID structure is invalid.")},
        {err::InvalidSecurityDescr, QStringLiteral("The security descriptor structure is invalid.")},
        {err::NoSuchDomain, QStringLiteral("The specified domain either does not exist or could not be contacted.")},
        {err::BadDescriptorFormat, QStringLiteral("A security descriptor is not in the required format (absolute or self-relative).")},
        {err::Timeout, QStringLiteral("This operation returned because the timeout period expired.")},
        {err::NerrUserNotFound, QStringLiteral("The user name could not be found.")},
        {err::NerrInvalidComputer, QStringLiteral("The computer name is invalid.")},
    };
    // One hash lookup that never inserts; the stored text is returned as it is, with no trailing
    // line break.
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return *it;
    // Unlisted and negative codes are printed in decimal: 9999 gives "Unknown error 9999." and -1
    // gives "Unknown error -1."
    return QStringLiteral("Unknown error %1.").arg(code);
}

} // namespace vespera
