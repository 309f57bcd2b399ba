// SPDX-License-Identifier: GPL-3.0-or-later
// The Modbus register map: every function on every table, the exception
// codes in the order Modbus checks them, and what a write does to A0/A1.
#include "remote/ModReg.h"

#include <QTest>

class TstModReg : public QObject {
    Q_OBJECT
private slots:
    void anfrage_data();
    void anfrage();
    void rate();
};

void TstModReg::anfrage_data()
{
    QTest::addColumn<int>("fkt");
    QTest::addColumn<QByteArray>("daten");    // request data, hex
    QTest::addColumn<int>("ausnahme");        // 0: answered
    QTest::addColumn<QByteArray>("antwort");  // answer data, hex
    QTest::addColumn<int>("a0");              // outputs after the request
    QTest::addColumn<int>("a1");
    QTest::addColumn<bool>("ein");            // needs fresh inputs

    // Before every row: E0 = 5A, E1 = C3, A0 = 0F, A1 = F0, rates 1000 and 998.
    const auto z = [](const char* name, int fkt, const char* daten, int aus, const char* ant, int a0, int a1,
                      bool ein) {
        QTest::newRow(name) << fkt << QByteArray(daten) << aus << QByteArray(ant) << a0 << a1 << ein;
    };
    z("coils, all 16", 0x01, "00000010", 0, "020ff0", 0x0F, 0xF0, false);
    z("coils 6..8 across A0/A1", 0x01, "00060003", 0, "0100", 0x0F, 0xF0, false);
    z("coils 3..5", 0x01, "00030003", 0, "0101", 0x0F, 0xF0, false);
    z("coil 16 outside", 0x01, "00100001", 2, "", 0x0F, 0xF0, false);
    z("discrete inputs, all 16", 0x02, "00000010", 0, "025ac3", 0x0F, 0xF0, true);
    z("discrete input 9", 0x02, "00090001", 0, "0101", 0x0F, 0xF0, true);
    z("discrete inputs 15..16", 0x02, "000f0002", 2, "", 0x0F, 0xF0, false);
    z("discrete inputs, none", 0x02, "00000000", 3, "", 0x0F, 0xF0, false);
    z("discrete inputs, 2001", 0x02, "000007d1", 3, "", 0x0F, 0xF0, false);
    z("quantity checked before address", 0x02, "ff000000", 3, "", 0x0F, 0xF0, false);
    z("holding registers", 0x03, "00000002", 0, "04000f00f0", 0x0F, 0xF0, false);
    z("holding register 2 outside", 0x03, "00020001", 2, "", 0x0F, 0xF0, false);
    z("holding registers, 126", 0x03, "0000007e", 3, "", 0x0F, 0xF0, false);
    z("read with 3 data bytes", 0x03, "000000", 3, "", 0x0F, 0xF0, false);
    z("input registers, all 4", 0x04, "00000004", 0, "08005a00c303e803e6", 0x0F, 0xF0, true);
    z("input registers, rates only", 0x04, "00020002", 0, "0403e803e6", 0x0F, 0xF0, false);
    z("input register 4 outside", 0x04, "00030002", 2, "", 0x0F, 0xF0, false);
    z("write coil 9 on", 0x05, "0009ff00", 0, "0009ff00", 0x0F, 0xF2, false);
    z("write coil 0 off", 0x05, "00000000", 0, "00000000", 0x0E, 0xF0, false);
    z("write coil, value 1234", 0x05, "00001234", 3, "", 0x0F, 0xF0, false);
    z("write coil 16 outside", 0x05, "0010ff00", 2, "", 0x0F, 0xF0, false);
    z("write register A1 = C3", 0x06, "000100c3", 0, "000100c3", 0x0F, 0xC3, false);
    z("write register 256", 0x06, "00000100", 3, "", 0x0F, 0xF0, false);
    z("write register 2 outside", 0x06, "000200ff", 2, "", 0x0F, 0xF0, false);
    z("write 16 coils", 0x0F, "00000010025ac3", 0, "00000010", 0x5A, 0xC3, false);
    z("write coils 4..11", 0x0F, "00040008015a", 0, "00040008", 0xAF, 0xF5, false);
    z("write coils, wrong byte count", 0x0F, "0000000a015a", 3, "", 0x0F, 0xF0, false);
    z("write coils, frame longer than its byte count", 0x0F, "00000008015a00", 3, "", 0x0F, 0xF0, false);
    z("write coils 10..17 outside", 0x0F, "000a0008015a", 2, "", 0x0F, 0xF0, false);
    z("write 2 registers", 0x10, "000000020400 5a00c3", 0, "00000002", 0x5A, 0xC3, false);
    z("write registers, one over 255", 0x10, "0000000204005a0100", 3, "", 0x0F, 0xF0, false);
    z("write registers 1..2 outside", 0x10, "00010002040001 0002", 2, "", 0x0F, 0xF0, false);
    z("write registers, short frame", 0x10, "0000", 3, "", 0x0F, 0xF0, false);
    z("read exception status", 0x07, "", 1, "", 0x0F, 0xF0, false);
    z("read/write registers", 0x17, "0000000100000001020001", 1, "", 0x0F, 0xF0, false);
    z("device identification", 0x2B, "0e0100", 1, "", 0x0F, 0xF0, false);
}

void TstModReg::anfrage()
{
    QFETCH(int, fkt);
    QFETCH(QByteArray, daten);
    QFETCH(int, ausnahme);
    QFETCH(QByteArray, antwort);
    QFETCH(int, a0);
    QFETCH(int, a1);
    QFETCH(bool, ein);
    const QByteArray d = QByteArray::fromHex(daten.replace(' ', ""));
    const ModSta vor{0x5A, 0xC3, 0x0F, 0xF0, 1000, 998};

    const ModAnf anf = ModAnfLes(uint8_t(fkt), d);
    QCOMPARE(int(anf.ausnahme), ausnahme);
    QCOMPARE(ModEinNoe(anf), ein);
    const ModSta nach = ModSchAnw(anf, vor);
    QCOMPARE(int(nach.a0), a0);
    QCOMPARE(int(nach.a1), a1);
    QCOMPARE(nach.e0, vor.e0);
    QCOMPARE(nach.e1, vor.e1);
    if (ausnahme == 0)
        QCOMPARE(ModAntDat(anf, d, nach).toHex(), antwort.replace(' ', ""));
}

void TstModReg::rate()
{
    QCOMPARE(ModRatReg(0), uint16_t(0));
    QCOMPARE(ModRatReg(999.6), uint16_t(1000));
    QCOMPARE(ModRatReg(1e9), uint16_t(65535));
    QCOMPARE(ModRatReg(std::nan("")), uint16_t(0));
}

QTEST_GUILESS_MAIN(TstModReg)
#include "tst_modreg.moc"
