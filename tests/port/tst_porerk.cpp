// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the parallel port and choosing the backend: the pure functions.
#include "bus/direkt/ParKla.h"
#include "bus/direkt/PorErk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

Q_DECLARE_METATYPE(std::optional<uint16_t>)
Q_DECLARE_METATYPE(PorLag)

namespace {

// A desktop PC with an on-board port, as root sees it.
const char* const ioPc =
    "0000-0cf7 : PCI Bus 0000:00\n"
    "  0000-001f : dma1\n"
    "  0060-0060 : keyboard\n"
    "  0378-037a : parport0\n"
    "  03f8-03ff : serial\n"
    "  0778-077a : parport0\n"
    "0cf8-0cff : PCI conf1\n"
    "0d00-ffff : PCI Bus 0000:00\n";

// A PCIe card: the port's region nested under the card under the bridge.
const char* const ioKarte =
    "0000-0cf7 : PCI Bus 0000:00\n"
    "  03f8-03ff : serial\n"
    "0d00-ffff : PCI Bus 0000:00\n"
    "  e000-efff : PCI Bus 0000:05\n"
    "    e010-e017 : 0000:05:00.0\n"
    "      e010-e012 : parport1\n"
    "    e018-e01f : 0000:05:00.0\n";

// What a reader without CAP_SYS_ADMIN gets.
const char* const ioVerdeckt =
    "0000-0000 : PCI Bus 0000:00\n"
    "  0000-0000 : dma1\n"
    "  0000-0000 : parport0\n";

// False when the file could not be written; the caller checks.
bool DatSch(const QString& pfad, const QByteArray& inhalt)
{
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

PorLag Lage(bool portDa, int recFeh)
{
    PorLag l;
    l.archOk = true;
    l.portDa = portDa;
    l.recFeh = recFeh;
    return l;
}

}  // namespace

class TstPorErk : public QObject {
    Q_OBJECT
private slots:
    void ioports_data();
    void ioports();
    void ioportsZeilen();
    void parportDateien();
    void parportNummer();
    void klammerOhneParport();
    void lockdown_data();
    void lockdown();
    void basis_data();
    void basis();
    void entscheidung_data();
    void entscheidung();
    void ohneFenster_data();
    void ohneFenster();
};

void TstPorErk::ioports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("basis");
    QTest::addColumn<bool>("da");
    QTest::addColumn<bool>("verdeckt");

    QTest::newRow("no port") << QString::fromLatin1("0000-0cf7 : PCI Bus 0000:00\n  03f8-03ff : serial\n")
                             << 0x378 << false << false;
    QTest::newRow("empty text") << QString() << 0x378 << false << false;
    QTest::newRow("port at 0x378") << QString::fromLatin1(ioPc) << 0x378 << true << false;
    QTest::newRow("ECP half is not a base") << QString::fromLatin1(ioPc) << 0x77A << false << false;
    QTest::newRow("inside but registers run out") << QString::fromLatin1(ioPc) << 0x379 << false << false;
    QTest::newRow("serial at that base") << QString::fromLatin1(ioPc) << 0x3F8 << false << false;
    QTest::newRow("card, default base") << QString::fromLatin1(ioKarte) << 0x378 << false << false;
    QTest::newRow("card, its base") << QString::fromLatin1(ioKarte) << 0xE010 << true << false;
    QTest::newRow("card region without parport") << QString::fromLatin1(ioKarte) << 0xE018 << false << false;
    QTest::newRow("hidden addresses") << QString::fromLatin1(ioVerdeckt) << 0x378 << false << true;
}

void TstPorErk::ioports()
{
    QFETCH(QString, text);
    QFETCH(int, basis);
    QFETCH(bool, da);
    QFETCH(bool, verdeckt);
    const QList<IoBer> b = IoPorLes(text);
    QCOMPARE(IoPorPar(b, uint16_t(basis)), da);
    QCOMPARE(IoPorVerborgen(b), verdeckt);
}

void TstPorErk::ioportsZeilen()
{
    // Nested lines, names with blanks and lines that are not ranges.
    const QList<IoBer> b = IoPorLes(QString::fromLatin1(ioKarte) + QStringLiteral("Unsinn\n  zz-01 : x\n"));
    QCOMPARE(b.size(), 7);
    QCOMPARE(b[0].anf, 0u);
    QCOMPARE(b[0].end, 0xCF7u);
    QCOMPARE(b[0].name, QStringLiteral("PCI Bus 0000:00"));
    QCOMPARE(b[5].anf, 0xE010u);
    QCOMPARE(b[5].end, 0xE012u);
    QCOMPARE(b[5].name, QStringLiteral("parport1"));
}

void TstPorErk::parportDateien()
{
    QCOMPARE(ParBasLes(QStringLiteral("888\t1912\n")), std::optional<uint16_t>(0x378));
    QCOMPARE(ParBasLes(QStringLiteral("57360\t0\n")), std::optional<uint16_t>(0xE010));
    QCOMPARE(ParBasLes(QString()), std::nullopt);
    QCOMPARE(ParBasLes(QStringLiteral("70000\n")), std::nullopt);
    QCOMPARE(ParResLes(QStringLiteral("state = active\nio 0x378-0x37f\nio 0x778-0x77f\nirq 7\n")),
             std::optional<uint16_t>(0x378));
    QCOMPARE(ParResLes(QStringLiteral("state = active\nirq 7\n")), std::nullopt);
}

void TstPorErk::parportNummer()
{
    // A fake /proc and /sys: parport0 at 0x378 known through sysctl,
    // parport2 at 0xE010 known only through its device's resources.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString proc = dir.filePath(QStringLiteral("proc"));
    const QString sys = dir.filePath(QStringLiteral("sys"));
    QVERIFY(DatSch(proc + QStringLiteral("/sys/dev/parport/default/timeslice"), "200\n"));
    QVERIFY(DatSch(proc + QStringLiteral("/sys/dev/parport/parport0/base-addr"), "888\t1912\n"));
    QVERIFY(DatSch(sys + QStringLiteral("/class/parport/parport2/device/resources"), "state = active\nio 0xe010-0xe017\n"));

    QCOMPARE(ParNum(0x378, proc, sys), std::optional<int>(0));
    QCOMPARE(ParNum(0xE010, proc, sys), std::optional<int>(2));
    QCOMPARE(ParNum(0x278, proc, sys), std::nullopt);
    QCOMPARE(ParNum(0x378, dir.filePath(QStringLiteral("fehlt")), dir.filePath(QStringLiteral("fehlt"))),
             std::nullopt);

    // The drivers on a port: the printer driver on parport0, nobody on parport2.
    DatSch(proc + QStringLiteral("/sys/dev/parport/parport0/devices/active"), "none\n");
    DatSch(proc + QStringLiteral("/sys/dev/parport/parport0/devices/lp0/timeslice"), "200\n");
    DatSch(proc + QStringLiteral("/sys/dev/parport/parport2/devices/active"), "none\n");
    QCOMPARE(ParHal(0, proc), QStringList{QStringLiteral("lp0")});
    QCOMPARE(ParHal(2, proc), QStringList());
    QCOMPARE(ParHal(5, proc), QStringList());
}

void TstPorErk::klammerOhneParport()
{
    // A device that opens but is no parport cannot be claimed; a missing
    // one is no device at all. The step before the claim runs only where
    // the device opened, so nothing reaches a port that is not held.
    QString grund;
    KlaZus zus = KlaZus::Beansprucht;
    int vorher = 0;
    QVERIFY(!ParKla::oeffnen(QStringLiteral("/dev/null"), &zus, &grund, [&] { ++vorher; }).gueltig());
    QCOMPARE(zus, KlaZus::KeinZugriff);
    QCOMPARE(vorher, 1);
    QVERIFY(!grund.isEmpty());
    QVERIFY(!ParKla::oeffnen(QStringLiteral("/dev/parport-gibt-es-nicht"), &zus, &grund, [&] { ++vorher; })
                 .gueltig());
    QCOMPARE(zus, KlaZus::KeinGer);
    QCOMPARE(vorher, 1);
}

void TstPorErk::lockdown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aktiv");
    QTest::newRow("none") << QStringLiteral("[none] integrity confidentiality\n") << false;
    QTest::newRow("integrity") << QStringLiteral("none [integrity] confidentiality\n") << true;
    QTest::newRow("confidentiality") << QStringLiteral("none integrity [confidentiality]\n") << true;
    QTest::newRow("no lockdown module") << QString() << false;
}

void TstPorErk::lockdown()
{
    QFETCH(QString, text);
    QFETCH(bool, aktiv);
    QCOMPARE(SperAkt(text), aktiv);
}

void TstPorErk::basis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<uint16_t>>("basis");
    QTest::newRow("0x prefix") << QStringLiteral("0xE010") << std::optional<uint16_t>(0xE010);
    QTest::newRow("upper-case prefix") << QStringLiteral("0X378") << std::optional<uint16_t>(0x378);
    QTest::newRow("bare, lower case") << QStringLiteral("e010") << std::optional<uint16_t>(0xE010);
    QTest::newRow("leading zero") << QStringLiteral("0278") << std::optional<uint16_t>(0x278);
    QTest::newRow("lowest") << QStringLiteral("0x100") << std::optional<uint16_t>(0x100);
    QTest::newRow("highest") << QStringLiteral("FFFD") << std::optional<uint16_t>(0xFFFD);
    QTest::newRow("below the range") << QStringLiteral("0xFF") << std::optional<uint16_t>();
    QTest::newRow("registers past 0xFFFF") << QStringLiteral("FFFE") << std::optional<uint16_t>();
    QTest::newRow("beyond 16 bits") << QStringLiteral("0x10378") << std::optional<uint16_t>();
    QTest::newRow("decimal is not meant") << QStringLiteral("888g") << std::optional<uint16_t>();
    QTest::newRow("prefix only") << QStringLiteral("0x") << std::optional<uint16_t>();
    QTest::newRow("empty") << QString() << std::optional<uint16_t>();
    QTest::newRow("sign") << QStringLiteral("-378") << std::optional<uint16_t>();
}

void TstPorErk::basis()
{
    QFETCH(QString, text);
    QFETCH(std::optional<uint16_t>, basis);
    QString fehler;
    QCOMPARE(BasLes(text, &fehler), basis);
    QCOMPARE(fehler.isEmpty(), basis.has_value());
    if (!basis)
        QVERIFY2(fehler.startsWith(QLatin1String("--io-base: ")), qPrintable(fehler));
}

void TstPorErk::entscheidung_data()
{
    QTest::addColumn<PorLag>("lag");
    QTest::addColumn<bool>("direkt");
    QTest::addColumn<QStringList>("worte");  // must all appear in the note; none: no note

    PorLag l = Lage(true, 0);
    QTest::newRow("port at 0x378, granted") << l << true << QStringList();

    l = Lage(false, -1);
    QTest::newRow("no port")
        << l << false << QStringList{"0x0378", "keine parallele Schnittstelle", "simulierten Modul", "--io-base=",
                                     "modprobe parport_pc"};

    l = Lage(true, 0);
    l.basisGenannt = true;
    l.basis = 0xE010;
    QTest::newRow("port elsewhere, --io-base names it") << l << true << QStringList();

    l = Lage(false, -1);
    l.basisGenannt = true;
    l.basis = 0xE010;
    QTest::newRow("--io-base without a port there")
        << l << false << QStringList{"--io-base", "0xE010", "keine parallele Schnittstelle", "simulierten Modul"};

    l = Lage(true, EPERM);
    l.proPfa = QStringLiteral("/opt/yrn/bin/yrn-win");
    QTest::newRow("permission denied")
        << l << false
        << QStringList{"keine Berechtigung", "sudo setcap cap_sys_rawio+ep /opt/yrn/bin/yrn-win", "simulierten Modul"};

    l = Lage(true, EACCES);
    QTest::newRow("access denied") << l << false << QStringList{"setcap cap_sys_rawio+ep /usr/bin/yrn-win"};

    l = Lage(true, EPERM);
    l.sperre = true;
    QTest::newRow("lockdown") << l << false << QStringList{"Lockdown", "Secure Boot", "simulierten Modul"};

    l = Lage(true, ENOSYS);
    QTest::newRow("kernel without ioperm") << l << false << QStringList{"CONFIG_X86_IOPL_IOPERM", "simulierten Modul"};

    l = Lage(true, EIO);
    QTest::newRow("other failure") << l << false << QStringList{QString::number(EIO), "simulierten Modul"};

    l = Lage(true, 0);
    l.archOk = false;
    QTest::newRow("unsupported architecture") << l << false << QStringList{"x86", "--simulate", "simulierten Modul"};

    l = Lage(true, 0);
    l.abgelegt = false;
    l.ablFeh = QStringLiteral("Benutzer-ID 0 statt 1000");
    QTest::newRow("granted but the drop failed")
        << l << false << QStringList{"Benutzer-ID 0 statt 1000", "ohne direkten Portzugriff", "simulierten Modul"};

    // The claim of /dev/parport0, where the port is there and granted.
    const auto klammer = [](KlaZus z, const char* halter) {
        PorLag k = Lage(true, 0);
        k.kla = z;
        k.klaGer = QStringLiteral("/dev/parport0");
        k.klaHal = QString::fromLatin1(halter);
        return k;
    };
    QTest::newRow("claimed") << klammer(KlaZus::Beansprucht, "") << true << QStringList();
    QTest::newRow("printer driver holds the port")
        << klammer(KlaZus::Belegt, "lp0") << false
        << QStringList{"/dev/parport0 (0x0378)", "Druckertreiber lp", "sudo modprobe -r lp", "simulierten Modul"};
    QTest::newRow("second program holds the port")
        << klammer(KlaZus::Belegt, "ppdev0") << false
        << QStringList{"anderes Programm", "zweite Kopie", "schließen", "simulierten Modul"};
    QTest::newRow("holder unknown")
        << klammer(KlaZus::Belegt, "") << false
        << QStringList{"anderes Programm", "sudo modprobe -r lp", "simulierten Modul"};
    l = klammer(KlaZus::KeinZugriff, "");
    l.klaGrund = QStringLiteral("Permission denied");
    l.benutzer = QStringLiteral("anna");
    QTest::newRow("device not accessible: driven, with a note")
        << l << true
        << QStringList{"direkt an", "/dev/parport0", "Permission denied", "Gruppe lp", "sudo adduser anna lp"};
    l = klammer(KlaZus::KeinZugriff, "lp0");
    l.abgelegt = false;
    l.ablFeh = QStringLiteral("Gruppen-ID 0");
    QTest::newRow("drop failed outweighs the claim")
        << l << false << QStringList{"Gruppen-ID 0", "ohne direkten Portzugriff"};

    // A plain root start keeps working and says so once, next to any other note.
    l = klammer(KlaZus::Beansprucht, "");
    l.root = true;
    QTest::newRow("root") << l << true << QStringList{"als root", "Administratorrechten", "setcap cap_sys_rawio+ep"};
    l = Lage(false, -1);
    l.root = true;
    QTest::newRow("root, no port")
        << l << false << QStringList{"keine parallele Schnittstelle", "Administratorrechten"};
    l = Lage(false, -1);
    l.simulieren = true;
    l.root = true;
    QTest::newRow("root with --simulate") << l << false << QStringList{"Administratorrechten"};

    l = Lage(true, 0);
    l.simulieren = true;
    QTest::newRow("--simulate wins over a port") << l << false << QStringList();

    l = Lage(false, -1);
    l.simulieren = true;
    l.archOk = false;
    QTest::newRow("--simulate: nothing to explain") << l << false << QStringList();

    l = Lage(false, -1);
    l.simulieren = true;
    l.abgelegt = false;
    l.ablFeh = QStringLiteral("Fähigkeiten = cap_sys_rawio+ep");
    QTest::newRow("--simulate, privileges left") << l << false << QStringList{"cap_sys_rawio+ep", "nicht vollständig"};
}

void TstPorErk::entscheidung()
{
    QFETCH(PorLag, lag);
    QFETCH(bool, direkt);
    QFETCH(QStringList, worte);
    const PorErg e = PorEnt(lag);
    QCOMPARE(e.direkt, direkt);
    QCOMPARE(e.hinweis.isEmpty(), worte.isEmpty());
    for (const QString& w : worte)
        QVERIFY2(e.hinweis.contains(w), qPrintable(QStringLiteral("„%1“ missing in: %2").arg(w, e.hinweis)));
}

void TstPorErk::ohneFenster_data()
{
    // Headless never runs on the simulated module unless asked: what it says
    // instead, for a service (names the unit) and by hand.
    QTest::addColumn<PorLag>("lag");
    QTest::addColumn<bool>("dienst");
    QTest::addColumn<QStringList>("worte");  // all must appear; none: it may run
    QTest::addColumn<QStringList>("nie");    // none may appear

    const QStringList nie{"BENUTZER", "arbeitet mit dem simulierten Modul"};
    PorLag l = Lage(true, 0);
    l.kla = KlaZus::Beansprucht;
    QTest::newRow("direct, claimed: runs") << l << true << QStringList() << nie;
    l.kla = KlaZus::KeinGer;
    QTest::newRow("direct, no device to claim: runs") << l << true << QStringList() << nie;
    l = Lage(false, -1);
    l.simulieren = true;
    QTest::newRow("--simulate: runs") << l << true << QStringList() << nie;

    l = Lage(false, -1);
    QTest::newRow("no driver, service")
        << l << true
        << QStringList{"keine parallele Schnittstelle", "sudo modprobe parport_pc", "systemctl restart yrn-win",
                       "von selbst"}
        << nie;
    QTest::newRow("no driver, by hand") << l << false << QStringList{"sudo modprobe parport_pc", "neu starten"}
                                        << (nie + QStringList{"systemctl"});
    l = Lage(true, 0);
    l.kla = KlaZus::Belegt;
    l.klaGer = QStringLiteral("/dev/parport0");
    l.klaHal = QStringLiteral("lp0");
    QTest::newRow("lp holds it") << l << true
                                 << QStringList{"Druckertreiber lp", "sudo modprobe -r lp", "modules-load.d",
                                                "systemctl restart yrn-win"}
                                 << nie;
    l.klaHal = QStringLiteral("ppdev0");
    QTest::newRow("a second copy holds it")
        << l << true << QStringList{"anderes Programm", "fuser -v /dev/parport0"} << nie;
    l.kla = KlaZus::KeinZugriff;
    l.klaGrund = QStringLiteral("Keine Berechtigung");
    QTest::newRow("claim refused, service")
        << l << true << QStringList{"nicht für sich allein", "DeviceAllow=char-ppdev rw", "systemctl restart yrn-win"}
        << (nie + QStringList{"adduser"});
    l.benutzer = QString();
    QTest::newRow("claim refused, by hand, no user name")
        << l << false << QStringList{"sudo adduser \"$(id -un)\" lp"} << nie;
    l = Lage(true, EPERM);
    QTest::newRow("no permission, service")
        << l << true << QStringList{"AmbientCapabilities=CAP_SYS_RAWIO", "systemctl restart yrn-win"}
        << (nie + QStringList{"setcap"});
}

void TstPorErk::ohneFenster()
{
    QFETCH(PorLag, lag);
    QFETCH(bool, dienst);
    QFETCH(QStringList, worte);
    QFETCH(QStringList, nie);
    const QString t = PorKopFeh(lag, PorEnt(lag), dienst);
    QCOMPARE(t.isEmpty(), worte.isEmpty());
    for (const QString& w : worte)
        QVERIFY2(t.contains(w), qPrintable(QStringLiteral("„%1“ missing in: %2").arg(w, t)));
    for (const QString& w : nie)
        QVERIFY2(!t.contains(w), qPrintable(QStringLiteral("„%1“ in: %2").arg(w, t)));
}

QTEST_GUILESS_MAIN(TstPorErk)
#include "tst_porerk.moc"
