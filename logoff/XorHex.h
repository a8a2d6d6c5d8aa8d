#pragma once
// The XOR-hex encoding of the two log-off parameters: each byte XORed with
// the key (restarting every length(key) bytes) and written as two lower-case
// hex digits. The enforcement service decodes the same format.

#include <QByteArray>

namespace vespera {

// Never fails; an empty key gives plain hex.
[[nodiscard]] QByteArray XorEncode(const QByteArray &Key, const QByteArray &Source);
// Never fails: a final odd character is ignored, and a pair that is not hex
// reads as 0x20 before the XOR.
[[nodiscard]] QByteArray XorDecode(const QByteArray &Key, const QByteArray &Source);

} // namespace vespera
