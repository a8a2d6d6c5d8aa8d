#pragma once
// Access lists of keys: the access check against a token, inheritance into a
// new key, the stored text form of a DACL, and the default lists of the hive
// roots. Kept apart from the store so that it is tested on its own.

#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"

namespace vespera::reg {

constexpr std::uint32_t GENERIC_READ = 0x80000000;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000;
constexpr std::uint32_t GENERIC_EXECUTE = 0x20000000;

// Replaces the generic bits of a mask by the key rights they stand for.
[[nodiscard]] std::uint32_t mapGenericMask(std::uint32_t mask);

// Whether the DACL grants the token every right in `desired` (the usual
// ordered walk). Administrators pass every check.
[[nodiscard]] bool accessAllowed(const SecurityDescriptor &sd, const ident::Token &token, std::uint32_t desired);

// The DACL a new subkey gets from its parent's: container-inherit entries,
// marked inherited; CREATOR OWNER stands for the new key's owner.
[[nodiscard]] QList<Ace> inheritedDacl(const QList<Ace> &parent, const QString &newOwner);

// True unless every account may read the key's values (Everyone or Users
// may, and nobody is denied): such values are kept in the hive's private
// file, which only administrators can open.
[[nodiscard]] bool valuesKeptPrivate(const QList<Ace> &dacl);

// A SID in string form: "S-1-" followed by numbers.
[[nodiscard]] bool isValidSid(const QString &sid);

// Stored text form: one "type,flags,mask,sid" entry per line.
[[nodiscard]] QString encodeDacl(const QList<Ace> &dacl);
[[nodiscard]] QList<Ace> decodeDacl(const QString &text);

// Default security of the hive roots (see README.md).
[[nodiscard]] QList<Ace> machineRootDacl();
[[nodiscard]] QList<Ace> userRootDacl(const QString &userSid);

} // namespace vespera::reg
