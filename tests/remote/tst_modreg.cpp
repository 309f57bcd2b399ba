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
    void befehl_data();
    void befehl();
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
    z("holding register 5 outside", 0x03, "00050001", 2, "", 0x0F, 0xF0, false);
    z("holding registers with the command register", 0x03, "00000003", 0, "06000f00f00000", 0x0F, 0xF0, false);
    z("holding registers, 126", 0x03, "0000007e", 3, "", 0x0F, 0xF0, false);
    z("read with 3 data bytes", 0x03, "000000", 3, "", 0x0F, 0xF0, false);
    z("input registers, all 4", 0x04, "00000004", 0, "08005a00c303e803e6", 0x0F, 0xF0, true);
    z("input registers, rates only", 0x04, "00020002", 0, "0403e803e6", 0x0F, 0xF0, false);
    z("input register 7 outside", 0x04, "00060002", 2, "", 0x0F, 0xF0, false);
    z("program step and state", 0x04, "00040002", 0, "0400070003", 0x0F, 0xF0, false);
    // The communication watchdog: time and mode in holding registers 3 and
    // 4, its state in input register 6.
    z("watchdog time and mode", 0x03, "00030002", 0, "0401f40001", 0x0F, 0xF0, false);
    z("watchdog state", 0x04, "00060001", 0, "020002", 0x0F, 0xF0, false);
    z("watchdog 100 ms", 0x06, "00030064", 0, "00030064", 0x0F, 0xF0, false);
    z("watchdog 60000 ms", 0x06, "0003ea60", 0, "0003ea60", 0x0F, 0xF0, false);
    z("watchdog off", 0x06, "00030000", 0, "00030000", 0x0F, 0xF0, false);
    z("watchdog 99 ms", 0x06, "00030063", 3, "", 0x0F, 0xF0, false);
    z("watchdog 60001 ms", 0x06, "0003ea61", 3, "", 0x0F, 0xF0, false);
    z("watchdog mode 2", 0x06, "00040002", 3, "", 0x0F, 0xF0, false);
    z("A0, A1 and a bad watchdog time: nothing written", 0x10, "0000000408 0011 0022 0001 0032", 3, "", 0x0F,
      0xF0, false);
    z("write coil 9 on", 0x05, "0009ff00", 0, "0009ff00", 0x0F, 0xF2, false);
    z("write coil 0 off", 0x05, "00000000", 0, "00000000", 0x0E, 0xF0, false);
    z("write coil, value 1234", 0x05, "00001234", 3, "", 0x0F, 0xF0, false);
    z("write coil 16 outside", 0x05, "0010ff00", 2, "", 0x0F, 0xF0, false);
    z("write register A1 = C3", 0x06, "000100c3", 0, "000100c3", 0x0F, 0xC3, false);
    z("write register 256", 0x06, "00000100", 3, "", 0x0F, 0xF0, false);
    z("write register 5 outside", 0x06, "000500ff", 2, "", 0x0F, 0xF0, false);
    z("command 1 (start)", 0x06, "00020001", 0, "00020001", 0x0F, 0xF0, false);
    z("command 4 (pause)", 0x06, "00020004", 0, "00020004", 0x0F, 0xF0, false);
    z("command 0", 0x06, "00020000", 3, "", 0x0F, 0xF0, false);
    z("command 5", 0x06, "00020005", 3, "", 0x0F, 0xF0, false);
    z("command 255 is no byte for an output", 0x06, "000200ff", 3, "", 0x0F, 0xF0, false);
    z("write 16 coils", 0x0F, "00000010025ac3", 0, "00000010", 0x5A, 0xC3, false);
    z("write coils 4..11", 0x0F, "00040008015a", 0, "00040008", 0xAF, 0xF5, false);
    z("write coils, wrong byte count", 0x0F, "0000000a015a", 3, "", 0x0F, 0xF0, false);
    z("write coils, frame longer than its byte count", 0x0F, "00000008015a00", 3, "", 0x0F, 0xF0, false);
    z("write coils 10..17 outside", 0x0F, "000a0008015a", 2, "", 0x0F, 0xF0, false);
    z("write 2 registers", 0x10, "000000020400 5a00c3", 0, "00000002", 0x5A, 0xC3, false);
    z("write registers, one over 255", 0x10, "0000000204005a0100", 3, "", 0x0F, 0xF0, false);
    z("write registers 4..5 outside", 0x10, "00040002040001 0000", 2, "", 0x0F, 0xF0, false);
    z("write A1 and a command", 0x10, "00010002040055 0002", 0, "00010002", 0x0F, 0x55, false);
    z("write A0, A1 and a bad command", 0x10, "000000030600110022 0009", 3, "", 0x0F, 0xF0, false);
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
    const ModSta vor{0x5A, 0xC3, 0x0F, 0xF0, 1000, 998, 7, 3, 500, 1, 2, true};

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

// Commands reach the program only from a good request, after the outputs
// the same request writes; one that cannot be carried out answers 04 and
// nothing of its request is applied; while the port is busy nothing is done
// at all.
void TstModReg::befehl_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<bool>("belegt");
    QTest::addColumn<bool>("geht");      // the program carries the command out
    QTest::addColumn<QByteArray>("antwort");
    QTest::addColumn<QString>("spur");
    QTest::newRow("start") << QByteArray("0600020001") << false << true << QByteArray("0600020001") << "B1";
    QTest::newRow("not carried out") << QByteArray("0600020003") << false << false << QByteArray("8604") << "";
    QTest::newRow("busy") << QByteArray("0600020002") << true << true << QByteArray("8606") << "";
    QTest::newRow("A1, then the command") << QByteArray("1000010002040055 0002") << false << true
                                          << QByteArray("1000010002") << "A1=55|B2";
    QTest::newRow("A0, A1 and a command not carried out: nothing written")
        << QByteArray("100000000306000f00f00004") << false << false << QByteArray("9004") << "";
    QTest::newRow("watchdog without a safe state: nothing written")
        << QByteArray("10000000040800110022000201f4") << false << true << QByteArray("9004") << "";
    QTest::newRow("bad command: nothing written") << QByteArray("1000010002040055 0007") << false << true
                                                  << QByteArray("9003") << "";
}

void TstModReg::befehl()
{
    QFETCH(QByteArray, pdu);
    QFETCH(bool, belegt);
    QFETCH(bool, geht);
    QFETCH(QByteArray, antwort);
    QFETCH(QString, spur);
    struct Zug final : ModZug {
        bool bel = false, ok = true;
        QStringList spur;
        ModSta s{};
        ModSta stand() override { return s; }
        bool belegt() override { return bel; }
        void einLes() override {}
        void ausSet(bool a0, bool a1, const ModSta& neu) override
        {
            if (a0)
                spur << QStringLiteral("A0=%1").arg(neu.a0, 2, 16, QLatin1Char('0'));
            if (a1)
                spur << QStringLiteral("A1=%1").arg(neu.a1, 2, 16, QLatin1Char('0'));
            s = neu;
        }
        bool befehl(uint16_t b) override
        {
            spur << QStringLiteral("B%1").arg(b);
            return ok;
        }
        bool befehlMoe(uint16_t) override { return ok; }
    } zug;
    zug.bel = belegt;
    zug.ok = geht;
    QCOMPARE(ModPduAnt(QByteArray::fromHex(pdu.replace(' ', "")), zug).toHex(), antwort);
    QCOMPARE(zug.spur.join(u'|'), spur);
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
