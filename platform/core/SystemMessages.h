#pragma once
// Our own table of the system and network-management texts the program can
// meet, keyed by the platform's error codes.

#include <QString>

namespace vespera {

namespace err {
constexpr int Success = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int NotEnoughMemory = 8;
constexpr int InvalidData = 13;
constexpr int HandleEof = 38;
constexpr int InvalidParameter = 87;
constexpr int InsufficientBuffer = 122;
constexpr int InvalidLevel = 124;
constexpr int InvalidName = 123;
constexpr int MoreData = 234;
constexpr int NoMoreItems = 259;
constexpr int ServiceRequestTimeout = 1053;
constexpr int DependentServicesRunning = 1051;
constexpr int ServiceNotActive = 1062;
constexpr int ServiceDatabaseLocked = 1055;
constexpr int ServiceAlreadyRunning = 1056;
constexpr int ServiceDisabled = 1058;
constexpr int ServiceDoesNotExist = 1060;
constexpr int ServiceCannotAcceptControl = 1061;
constexpr int ServiceNoThread = 1054;
constexpr int ServiceStartHang = 1070;
constexpr int NoneMapped = 1332;
constexpr int InvalidSid = 1337;
constexpr int InvalidAcl = 1336;
constexpr int InvalidSecurityDescr = 1338;
constexpr int BadDescriptorFormat = 1361;
constexpr int NoSuchDomain = 1355;
constexpr int RegistryCorrupt = 1015;
constexpr int RegistryIoFailed = 1016;
constexpr int KeyDeleted = 1018;
constexpr int Timeout = 1460;
constexpr int NerrBase = 2100;
constexpr int NerrUserNotFound = 2221;
constexpr int NerrInvalidComputer = 2351;
} // namespace err

// The text for a code, without a trailing line break. An unknown code gives a
// generic text naming the code, never an empty one.
[[nodiscard]] QString systemMessage(int code);

} // namespace vespera
