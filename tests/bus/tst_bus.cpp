// SPDX-License-Identifier: GPL-3.0-or-later
// The module bus against a recording port, and the two channel cycles
// against a small indicator fake.
#include "bus/KanAnz.h"
#include "bus/KanZyk.h"
#include "bus/ModBus.h"
#include "shared/FarInd.h"

#include <QtTest>
#include <array>
#include <deque>
#include <vector>

namespace {

// One port access: 'o' = vbOut, 'i' = vbInp.
struct Zug {
    char art;
    int16_t port;
    int16_t wert;
    bool operator==(const Zug&) const = default;
};
using Spur = std::vector<Zug>;

// Records every access; reads answer from a queue, else with a fixed value.
class AufPort final : public PortIo {
public:
    void vbOut(int16_t port, int16_t wert) override { spur.push_back({'o', port, wert}); }
    int16_t vbInp(int16_t port) override
    {
        int16_t w = lesWer;
        if (!antworten.empty()) {
            w = antworten.front();
            antworten.pop_front();
        }
        spur.push_back({'i', port, w});
        return w;
    }
    Spur spur;
    std::deque<int16_t> antworten;
    int16_t lesWer = 0;
};

Zug D(int16_t w) { return {'o', 888, w}; }
Zug C(int16_t w) { return {'o', 890, w}; }
Zug I(int16_t w) { return {'i', 890, w}; }

// The register value the port shows when the lines carry nibble n.
int16_t RegFue(int n) { return static_cast<int16_t>(n ^ 11); }

QString Tex(const Spur& s)
{
    QStringList t;
    for (const Zug& z : s)
        t << QStringLiteral("%1%2=%3").arg(QLatin1Char(z.art == 'o' ? 'W' : 'R')).arg(z.port).arg(z.wert);
    return t.join(QLatin1Char(' '));
}

// The indicators and displays as the cycles see them, with a call log.
class FakAnz final : public KanAnz {
public:
    FakAnz() { for (auto& k : far) k.fill(FarWei); }
    int16_t AnzFar(Kanal k, int16_t bit) const override { return far[static_cast<size_t>(k)][static_cast<size_t>(bit)]; }
    void AnzFarSet(Kanal k, int16_t bit, int16_t farbe) override
    {
        far[static_cast<size_t>(k)][static_cast<size_t>(bit)] = farbe;
        log << QStringLiteral("F%1.%2").arg(int(k)).arg(bit);
    }
    void DezAnzSet(Kanal k, const QString& t) override
    {
        dez[static_cast<size_t>(k)] = t;
        log << QStringLiteral("D%1").arg(int(k));
    }
    void HexAnzSet(Kanal k, const QString& t) override
    {
        hex[static_cast<size_t>(k)] = t;
        log << QStringLiteral("H%1").arg(int(k));
    }
    std::array<std::array<int16_t, 8>, 4> far{};
    std::array<QString, 4> dez, hex;
    QStringList log;
};

// The blue indicators of a channel as a byte; -1 if any is neither blue nor white.
int BlaWer(const FakAnz& a, Kanal k)
{
    int v = 0;
    for (int i = 0; i < 8; ++i) {
        const int16_t f = a.far[static_cast<size_t>(k)][static_cast<size_t>(i)];
        if (f == FarBla)
            v |= 1 << i;
        else if (f != FarWei)
            return -1;
    }
    return v;
}

}  // namespace

class TstBus : public QObject {
    Q_OBJECT
private slots:
    void einKanLesSpur();
    void einKanLesWert_data();
    void einKanLesWert();
    void ausKanSchSpur_data();
    void ausKanSchSpur();
    void ausKanSchNurGeaendert();
    void adressLeitung2();
    void immer888();
    void verliehen();

    void einKanAkt_data();
    void einKanAkt();
    void einKanAktReihenfolge();
    void ausKanAkt_data();
    void ausKanAkt();
    void ausKanAktWiederholt();
};

void TstBus::verliehen()
{
    // While the port is lent out, neither transfer touches it; the outputs
    // not sent then go out with the first write afterwards.
    AufPort p;
    p.lesWer = RegFue(6);
    ModBus bus(p);
    bus.HalE0U = 9;
    bus.HalA0U = 5;
    bus.verliehen = true;
    bus.EinKanLes();
    bus.AusKanSch();
    QVERIFY(p.spur.empty());
    QCOMPARE(bus.HalE0U, int16_t(9));
    QCOMPARE(bus.AltA0U, int16_t(0));
    bus.verliehen = false;
    bus.AusKanSch();
    QCOMPARE(Tex(p.spur), Tex({D(3), C(15), D(2), C((15 - 5) ^ 11), D(3), D(7)}));
    bus.EinKanLes();
    QCOMPARE(bus.HalE0U, int16_t(6));
}

void TstBus::einKanLesSpur()
{
    AufPort p;
    p.antworten = {RegFue(1), RegFue(2), RegFue(3), RegFue(4)};
    ModBus bus(p);
    bus.EinKanLes();
    Spur soll;
    const int16_t adrWer[4] = {11, 10, 9, 8};
    for (int a = 0; a < 4; ++a)
        soll.insert(soll.end(), {D(5), C(adrWer[a]), D(4), C(4), I(RegFue(a + 1)), D(5), D(7)});
    QCOMPARE(Tex(p.spur), Tex(soll));
    QCOMPARE(bus.HalE0U, int16_t(1));
    QCOMPARE(bus.HalE0O, int16_t(2));
    QCOMPARE(bus.HalE1U, int16_t(3));
    QCOMPARE(bus.HalE1O, int16_t(4));
    QCOMPARE(bus.ZugArt, int16_t(4));
}

void TstBus::einKanLesWert_data()
{
    QTest::addColumn<int>("lesWer");
    QTest::addColumn<int>("nibble");
    QTest::newRow("0x0F gives 4") << 0x0F << 4;
    QTest::newRow("0x04 gives 15") << 0x04 << 15;  // no module: all lines high
    QTest::newRow("0x0B gives 0") << 0x0B << 0;
    QTest::newRow("upper bits ignored") << 0xF4 << 15;
    QTest::newRow("bits 0,1,3 inverted, 2 not") << 0x00 << 11;
}

void TstBus::einKanLesWert()
{
    QFETCH(int, lesWer);
    QFETCH(int, nibble);
    AufPort p;
    p.lesWer = static_cast<int16_t>(lesWer);
    ModBus bus(p);
    bus.EinKanLes();
    QCOMPARE(bus.HalE0U, nibble);
    QCOMPARE(bus.HalE0O, nibble);
    QCOMPARE(bus.HalE1U, nibble);
    QCOMPARE(bus.HalE1O, nibble);
}

void TstBus::ausKanSchSpur_data()
{
    QTest::addColumn<int>("adresse");  // module address 4..7
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("adrWer");   // control value of the address phase
    QTest::addColumn<int>("datWer");   // control value of the data phase
    QTest::newRow("A0U = 1") << 4 << 1 << 15 << 5;
    QTest::newRow("A0U = 8") << 4 << 8 << 15 << 12;
    QTest::newRow("A0O = 15") << 5 << 15 << 14 << 11;
    QTest::newRow("A1U = 5") << 6 << 5 << 13 << 1;
    QTest::newRow("A1O = 0 after 9") << 7 << 0 << 12 << 4;
}

void TstBus::ausKanSchSpur()
{
    QFETCH(int, adresse);
    QFETCH(int, n);
    QFETCH(int, adrWer);
    QFETCH(int, datWer);
    AufPort p;
    ModBus bus(p);
    int16_t* hal[4] = {&bus.HalA0U, &bus.HalA0O, &bus.HalA1U, &bus.HalA1O};
    int16_t* alt[4] = {&bus.AltA0U, &bus.AltA0O, &bus.AltA1U, &bus.AltA1O};
    const int i = adresse - 4;
    if (n == 0)  // a nibble of 0 is only sent after something else was sent
        *alt[i] = 9;
    *hal[i] = static_cast<int16_t>(n);
    bus.AusKanSch();
    const Spur soll = {D(3), C(static_cast<int16_t>(adrWer)), D(2), C(static_cast<int16_t>(datWer)), D(3), D(7)};
    QCOMPARE(Tex(p.spur), Tex(soll));
    QCOMPARE(*alt[i], n);
    QCOMPARE(bus.ZugArt, int16_t(2));
}

void TstBus::ausKanSchNurGeaendert()
{
    AufPort p;
    ModBus bus(p);
    // Just after start everything is 0 and counts as sent.
    bus.AusKanSch();
    QVERIFY(p.spur.empty());

    // Two changed nibbles: each address is decided on its own, in order 4..7.
    bus.HalA0U = 3;
    bus.HalA1O = 6;
    bus.AusKanSch();
    const Spur soll = {D(3), C(15), D(2), C(3 ^ 4), D(3), D(7), D(3), C(12), D(2), C(6 ^ 4), D(3), D(7)};
    QCOMPARE(Tex(p.spur), Tex(soll));
    QCOMPARE(bus.AltA0U, int16_t(3));
    QCOMPARE(bus.AltA0O, int16_t(0));
    QCOMPARE(bus.AltA1U, int16_t(0));
    QCOMPARE(bus.AltA1O, int16_t(6));

    // The same nibbles again: not one access.
    p.spur.clear();
    bus.AusKanSch();
    QVERIFY2(p.spur.empty(), qPrintable(Tex(p.spur)));

    // Back to 0 is a change and is sent.
    bus.HalA0U = 0;
    bus.AusKanSch();
    QCOMPARE(Tex(p.spur), Tex({D(3), C(15), D(2), C(4), D(3), D(7)}));
}

void TstBus::adressLeitung2()
{
    // Line 2 (pin 16, not inverted) tells input from output registers.
    AufPort p;
    ModBus bus(p);
    bus.EinKanLes();
    bus.HalA0U = bus.HalA0O = bus.HalA1U = bus.HalA1O = 7;
    bus.AusKanSch();
    int lesen = 0, schreiben = 0;
    for (size_t i = 1; i + 1 < p.spur.size(); ++i) {
        const Zug& z = p.spur[i];
        if (z.port != 890 || z.art != 'o' || p.spur[i + 1].port != 888)
            continue;
        const int16_t vor = p.spur[i - 1].wert, nach = p.spur[i + 1].wert;
        const int lei = (z.wert ^ 11) & 15;
        if (vor == 5 && nach == 4) {
            QVERIFY2(!(lei & 4), qPrintable(QStringLiteral("read address %1").arg(lei)));
            QVERIFY(!(lei & 8));
            ++lesen;
        } else if (vor == 3 && nach == 2) {
            QVERIFY2(lei & 4, qPrintable(QStringLiteral("write address %1").arg(lei)));
            QVERIFY(!(lei & 8));
            ++schreiben;
        }
    }
    QCOMPARE(lesen, 4);
    QCOMPARE(schreiben, 4);
}

void TstBus::immer888()
{
    AufPort p;
    ModBus bus(p);
    bus.BasAdr = 0x278;  // whatever the port dialog shows
    bus.EinKanLes();
    bus.BasAdr = 0x3BC;
    bus.HalA1U = 2;
    bus.AusKanSch();
    QCOMPARE(bus.BasAdr, int16_t(0x378));
    QVERIFY(!p.spur.empty());
    for (const Zug& z : p.spur)
        QVERIFY2(z.port == 888 || z.port == 890, qPrintable(Tex({z})));
}

void TstBus::einKanAkt_data()
{
    QTest::addColumn<int>("e0");
    QTest::addColumn<int>("e1");
    QTest::addColumn<QString>("dez0");
    QTest::addColumn<QString>("hex0");
    QTest::addColumn<QString>("dez1");
    QTest::addColumn<QString>("hex1");
    QTest::newRow("165 and 3") << 165 << 3 << " 165" << "A5" << " 3" << "03";
    QTest::newRow("all zero") << 0 << 0 << " 0" << "00" << " 0" << "00";
    QTest::newRow("15 and 240") << 15 << 240 << " 15" << "0F" << " 240" << "F0";
    QTest::newRow("all ones") << 255 << 255 << " 255" << "FF" << " 255" << "FF";
}

void TstBus::einKanAkt()
{
    QFETCH(int, e0);
    QFETCH(int, e1);
    AufPort p;
    p.antworten = {RegFue(e0 & 15), RegFue(e0 >> 4), RegFue(e1 & 15), RegFue(e1 >> 4)};
    ModBus bus(p);
    FakAnz anz;
    // Red marks and stale blue bits on the inputs, a lit output that must stay.
    anz.far[0][1] = FarRot;
    anz.far[0][6] = FarBla;
    anz.far[1][7] = FarRot;
    anz.far[2][3] = FarBla;
    anz.dez[2] = QStringLiteral(" 8");
    EinKanAkt(bus, anz);
    QCOMPARE(BlaWer(anz, Kanal::E0), e0);
    QCOMPARE(BlaWer(anz, Kanal::E1), e1);
    QTEST(anz.dez[0], "dez0");
    QTEST(anz.hex[0], "hex0");
    QTEST(anz.dez[1], "dez1");
    QTEST(anz.hex[1], "hex1");
    QCOMPARE(BlaWer(anz, Kanal::A0), 8);
    QCOMPARE(anz.dez[2], QStringLiteral(" 8"));
    QVERIFY(anz.hex[2].isEmpty() && anz.dez[3].isEmpty() && anz.hex[3].isEmpty());
}

void TstBus::einKanAktReihenfolge()
{
    AufPort p;
    ModBus bus(p);
    FakAnz anz;
    EinKanAkt(bus, anz);
    // Displays E0 before E1, decimal before hexadecimal; indicators highest
    // bit first within each nibble.
    const QStringList soll = {
        "D0", "D1", "H0", "H1",
        "F0.3", "F0.2", "F0.1", "F0.0", "F0.7", "F0.6", "F0.5", "F0.4",
        "F1.3", "F1.2", "F1.1", "F1.0", "F1.7", "F1.6", "F1.5", "F1.4"};
    QCOMPARE(anz.log, soll);
}

void TstBus::ausKanAkt_data()
{
    QTest::addColumn<QList<int>>("blauA0");
    QTest::addColumn<QList<int>>("blauA1");
    QTest::addColumn<QList<int>>("nibbles");  // A0U, A0O, A1U, A1O
    QTest::newRow("A0 bits 0 and 7") << QList<int>{0, 7} << QList<int>{} << QList<int>{1, 8, 0, 0};
    QTest::newRow("A1 165") << QList<int>{} << QList<int>{0, 2, 5, 7} << QList<int>{0, 0, 5, 10};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7}
                         << QList<int>{15, 15, 15, 15};
    QTest::newRow("none") << QList<int>{} << QList<int>{} << QList<int>{0, 0, 0, 0};
}

void TstBus::ausKanAkt()
{
    QFETCH(QList<int>, blauA0);
    QFETCH(QList<int>, blauA1);
    QFETCH(QList<int>, nibbles);
    AufPort p;
    ModBus bus(p);
    FakAnz anz;
    for (int b : blauA0)
        anz.far[2][static_cast<size_t>(b)] = FarBla;
    for (int b : blauA1)  // any colour but white counts as 1
        anz.far[3][static_cast<size_t>(b)] = b == 5 ? FarRot : FarBla;
    anz.far[0].fill(FarBla);  // inputs play no part
    const auto vorher = anz.far;
    AusKanAkt(bus, anz);
    QCOMPARE(QList<int>({bus.HalA0U, bus.HalA0O, bus.HalA1U, bus.HalA1O}), nibbles);
    QCOMPARE(QList<int>({bus.AltA0U, bus.AltA0O, bus.AltA1U, bus.AltA1O}), nibbles);
    QVERIFY(anz.far == vorher);
    QVERIFY(anz.log.isEmpty());
}

void TstBus::ausKanAktWiederholt()
{
    AufPort p;
    ModBus bus(p);
    FakAnz anz;
    AusKanAkt(bus, anz);  // all white at start: nothing goes out
    QVERIFY(p.spur.empty());
    anz.far[2][3] = FarBla;
    AusKanAkt(bus, anz);
    QCOMPARE(Tex(p.spur), Tex({D(3), C(15), D(2), C(8 ^ 4), D(3), D(7)}));
    p.spur.clear();
    AusKanAkt(bus, anz);
    AusKanAkt(bus, anz);
    QVERIFY(p.spur.empty());
}

QTEST_APPLESS_MAIN(TstBus)
#include "tst_bus.moc"
