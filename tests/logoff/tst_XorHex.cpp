// The XOR-hex format is shared with the enforcement service, so these are
// fixed vectors rather than round trips alone.

#include <QTest>

#include "logoff/XorHex.h"

using vespera::XorDecode;
using vespera::XorEncode;

namespace {
// Ten bytes long, so the key index wraps from the eleventh plaintext byte on; every keyed vector
// below was computed with exactly this key.
const QByteArray Key = QByteArrayLiteral("qopatz5rlk");
}

class TestXorHex : public QObject {
    Q_OBJECT

private slots:
    void encodeAndDecode_data();
    void encodeAndDecode();
    void decodeIrregular_data();
    void decodeIrregular();
    void keyRestartsAfterItsLength();
};

// Each row is checked in both directions. Worked case for "30": '3' (0x33) XOR 'q' (0x71) is 0x42
// and '0' (0x30) XOR 'o' (0x6f) is 0x5f, giving "425f"; every input byte yields two lowercase hex
// digits, so five digits give ten.
void TestXorHex::encodeAndDecode_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("empty key is plain hex") << QByteArray() << QByteArray("abc") << QByteArray("616263");
    QTest::newRow("empty password") << Key << QByteArray() << QByteArray();
    QTest::newRow("countdown 30: four digits") << Key << QByteArray("30") << QByteArray("425f");
    QTest::newRow("countdown 99999: ten digits") << Key << QByteArray("99999") << QByteArray("485649584d");
    QTest::newRow("longer than the key") << Key << QByteArray("abcdefghijk") << QByteArray("100d1305111c521a05011a");
    QTest::newRow("8-bit bytes") << Key << QByteArray("K\xc3\xa4se") << QByteArray("3aacd41211");
    QTest::newRow("byte equal to key gives 00") << Key << QByteArray("q") << QByteArray("00");
}

void TestXorHex::encodeAndDecode()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, hex);

    QCOMPARE(XorEncode(key, plain), hex);
    QCOMPARE(XorDecode(key, hex), plain);
}

// Decoding tolerates input the encoder never writes: a trailing odd digit is dropped, and a pair
// that is not two hex digits decodes as 0x20 before the key is applied, so in "10zz" 0x10 XOR 'q'
// gives 'a' and 0x20 XOR 'o' gives 0x4f.
void TestXorHex::decodeIrregular_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("plain");

    QTest::newRow("upper case hex") << QByteArray() << QByteArray("6A4B") << QByteArray("jK");
    QTest::newRow("odd length drops last") << QByteArray() << QByteArray("61626") << QByteArray("ab");
    QTest::newRow("single character") << Key << QByteArray("6") << QByteArray();
    QTest::newRow("non-hex pair is 0x20 xor key") << Key << QByteArray("10zz") << QByteArray("a\x4f");
    QTest::newRow("half-hex pair is 0x20") << QByteArray() << QByteArray("6g61") << QByteArray(" a");
    QTest::newRow("sign is not hex") << QByteArray() << QByteArray("-1") << QByteArray(" ");
}

void TestXorHex::decodeIrregular()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, plain);

    QCOMPARE(XorDecode(key, hex), plain);
}

void TestXorHex::keyRestartsAfterItsLength()
{
    // The 11th character is XORed with the key's first again.
    const QByteArray encoded = XorEncode(Key, QByteArray(11, 'x'));
    // Offset 20 starts the eleventh byte's pair, two hex digits per byte; 'x' (0x78) XOR 'q'
    // (0x71) is 0x09, which number(..., 16) prints as "9", hence the padding to "09".
    QCOMPARE(encoded.mid(20, 2), encoded.mid(0, 2));
    QCOMPARE(encoded.mid(20, 2), QByteArray::number('x' ^ 'q', 16).rightJustified(2, '0'));
}

QTEST_GUILESS_MAIN(TestXorHex)
#include "tst_XorHex.moc"
