/*
 * XORs each byte with the key, repeating by position, and writes or reads the result as two hex
 * digits per byte. Both directions index the key through keyByte the same way.
 */
#include "logoff/XorHex.h"

namespace vespera {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char keyByte(const QByteArray &key, qsizetype i)
{
    // With an empty key every byte is XORed with zero and stays as it is.
    return key.isEmpty() ? '\0' : key.at(i % key.size());
}

} // namespace

QByteArray XorEncode(const QByteArray &Key, const QByteArray &Source)
{
    static constexpr char digits[] = "0123456789abcdef";
    QByteArray result;
    result.reserve(Source.size() * 2);
    for (qsizetype i = 0; i < Source.size(); ++i) {
        // Example: key "ab", byte 'A' (0x41) XOR 'a' (0x61) is 0x20, written "20".
        const auto c = static_cast<unsigned char>(Source.at(i) ^ keyByte(Key, i));
        result.append(digits[c >> 4]);
        result.append(digits[c & 0x0F]);
    }
    return result;
}

QByteArray XorDecode(const QByteArray &Key, const QByteArray &Source)
{
    QByteArray result;
    // Integer division drops a final odd character: five characters make two pairs.
    const qsizetype pairs = Source.size() / 2;
    result.reserve(pairs);
    for (qsizetype j = 0; j < pairs; ++j) {
        const int hi = hexDigit(Source.at(2 * j));
        const int lo = hexDigit(Source.at(2 * j + 1));
        const char byte = (hi < 0 || lo < 0) ? char(0x20) : static_cast<char>((hi << 4) | lo);
        result.append(static_cast<char>(byte ^ keyByte(Key, j)));
    }
    return result;
}

} // namespace vespera
