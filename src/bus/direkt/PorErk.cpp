// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/direkt/PorErk.h"

#include <QRegularExpression>
#include <cerrno>

QList<IoBer> IoPorLes(const QString& text)
{
    static const QRegularExpression zeile(
        QStringLiteral("^( *)([0-9A-Fa-f]+)-([0-9A-Fa-f]+) : (.*)$"));
    QList<IoBer> bereiche;
    for (const QString& z : text.split(QLatin1Char('\n'))) {
        const auto m = zeile.match(z);
        if (!m.hasMatch())
            continue;
        bool ok1 = false, ok2 = false;
        IoBer b;
        b.anf = m.captured(2).toUInt(&ok1, 16);
        b.end = m.captured(3).toUInt(&ok2, 16);
        if (!ok1 || !ok2 || b.end < b.anf)
            continue;
        b.name = m.captured(4).trimmed();
        bereiche.append(b);
    }
    return bereiche;
}

bool IoPorVerborgen(const QList<IoBer>& bereiche)
{
    if (bereiche.isEmpty())
        return false;
    for (const IoBer& b : bereiche)
        if (b.anf != 0 || b.end != 0)
            return false;
    return true;
}

bool IoPorPar(const QList<IoBer>& bereiche, uint16_t basis)
{
    // The region must hold all three registers; a region of another device
    // at that address does not make it a parallel port.
    for (const IoBer& b : bereiche)
        if (b.name.startsWith(QLatin1String("parport")) && b.anf <= basis && uint32_t(basis) + 2 <= b.end)
            return true;
    return false;
}

std::optional<uint16_t> ParBasLes(const QString& text)
{
    const QStringList teile = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (teile.isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint wert = teile.first().toUInt(&ok, 10);
    if (!ok || wert == 0 || wert > 0xFFFF)
        return std::nullopt;
    return uint16_t(wert);
}

std::optional<uint16_t> ParResLes(const QString& text)
{
    static const QRegularExpression io(QStringLiteral("^io 0x([0-9A-Fa-f]+)-0x[0-9A-Fa-f]+"),
                                       QRegularExpression::MultilineOption);
    const auto m = io.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const uint wert = m.captured(1).toUInt(&ok, 16);
    if (!ok || wert == 0 || wert > 0xFFFF)
        return std::nullopt;
    return uint16_t(wert);
}

bool SperAkt(const QString& text)
{
    return text.contains(QLatin1String("[integrity]")) || text.contains(QLatin1String("[confidentiality]"));
}

std::optional<uint16_t> BasLes(const QString& text, QString* fehler)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hex.match(t).hasMatch()) {
        if (fehler)
            *fehler = QStringLiteral("--io-base: „%1“ ist keine hexadezimale Adresse (Beispiel: --io-base=0xE010).")
                          .arg(text);
        return std::nullopt;
    }
    const uint wert = t.toUInt(nullptr, 16);
    if (wert < PorBasMin || wert > PorBasMax) {
        if (fehler)
            *fehler = QStringLiteral("--io-base: die Adresse %1 liegt nicht im Bereich %2 bis %3.")
                          .arg(text, BasTex(PorBasMin), BasTex(PorBasMax));
        return std::nullopt;
    }
    return uint16_t(wert);
}

QString BasTex(uint16_t basis)
{
    return QLatin1String("0x") + QStringLiteral("%1").arg(uint(basis), 4, 16, QLatin1Char('0')).toUpper();
}

namespace {

const QString simTex = QStringLiteral("Das Programm arbeitet mit dem simulierten Modul.");

QString UrsTex(const PorLag& l)
{
    const QString adr = BasTex(l.basis);
    if (!l.archOk)
        return QStringLiteral(
            "Direkter Portzugriff ist in dieser Ausgabe des Programms nicht eingebaut; es gibt ihn nur unter "
            "Linux auf PCs mit x86-Prozessor.\n%1\nMit --simulate erscheint dieser Hinweis nicht.")
            .arg(simTex);
    if (!l.portDa && l.basisGenannt)
        return QStringLiteral(
            "An der mit --io-base genannten Adresse %1 meldet das System keine parallele Schnittstelle.\n%2\n"
            "Abhilfe: den Treiber laden (sudo modprobe parport_pc) und die Adresse der Karte prüfen.\n"
            "Die Adresse zeigt: sudo grep parport /proc/ioports")
            .arg(adr, simTex);
    if (!l.portDa)
        return QStringLiteral(
            "An der Adresse %1 meldet das System keine parallele Schnittstelle.\n%2\n"
            "Abhilfe: den Treiber laden (sudo modprobe parport_pc) oder die Adresse einer Steckkarte "
            "angeben, z. B. --io-base=0xE010.\n"
            "Die Adresse zeigt: sudo grep parport /proc/ioports")
            .arg(adr, simTex);
    if (l.recFeh == EPERM && l.sperre)
        return QStringLiteral(
            "Der Kernel sperrt den direkten Portzugriff (Kernel-Lockdown, meist durch Secure Boot).\n%1\n"
            "Abhilfe: den Rechner ohne Lockdown starten, z. B. Secure Boot in den UEFI-Einstellungen "
            "abschalten.")
            .arg(simTex);
    if (l.recFeh == EPERM || l.recFeh == EACCES)
        return QStringLiteral(
            "Das Programm hat keine Berechtigung für den direkten Portzugriff an der Adresse %1.\n%2\n"
            "Abhilfe (einmalig, als Administrator): sudo setcap cap_sys_rawio+ep %3\n"
            "Das Programm als root zu starten ist weder nötig noch ratsam.")
            .arg(adr, simTex, l.proPfa);
    if (l.recFeh == ENOSYS)
        return QStringLiteral(
            "Der Kernel bietet keinen direkten Portzugriff (ioperm fehlt, Kernel-Option "
            "CONFIG_X86_IOPL_IOPERM).\n%1\n"
            "Abhilfe: einen Kernel mit dieser Option starten, z. B. den Standardkernel der Distribution.")
            .arg(simTex);
    if (l.recFeh != 0)
        return QStringLiteral("Direkter Portzugriff an der Adresse %1 ist nicht möglich (Fehlernummer %2).\n%3")
            .arg(adr)
            .arg(l.recFeh)
            .arg(simTex);
    return QStringLiteral(
        "Nach dem Portzugriff ließen sich die Rechte des Programms nicht vollständig abgeben (%1).\n"
        "Aus Sicherheitsgründen arbeitet das Programm ohne direkten Portzugriff mit dem simulierten Modul.\n"
        "Abhilfe: das Programm als normaler Benutzer starten, nicht als root; die Berechtigung gibt "
        "sudo setcap cap_sys_rawio+ep %2")
        .arg(l.ablFeh, l.proPfa);
}

QString BelTex(const PorLag& l)
{
    const QString wo = QStringLiteral("%1 (%2)").arg(l.klaGer, BasTex(l.basis));
    QString wer, abhilfe;
    if (l.klaHal.startsWith(QLatin1String("lp"))) {
        wer = QStringLiteral("benutzt gerade der Druckertreiber lp");
        abhilfe = QStringLiteral("den Druckertreiber entladen (sudo modprobe -r lp) und das Programm neu starten");
    } else if (l.klaHal.startsWith(QLatin1String("ppdev"))) {
        wer = QStringLiteral("hält gerade ein anderes Programm belegt, vielleicht eine zweite Kopie dieses Programms");
        abhilfe = QStringLiteral("das andere Programm schließen und dieses neu starten");
    } else {
        wer = l.klaHal.isEmpty() ? QStringLiteral("benutzt gerade ein anderer Treiber oder ein anderes Programm")
                                 : QStringLiteral("benutzt gerade %1").arg(l.klaHal);
        abhilfe = QStringLiteral(
            "das andere Programm schließen oder den Druckertreiber entladen (sudo modprobe -r lp), dann das "
            "Programm neu starten");
    }
    return QStringLiteral(
               "Die parallele Schnittstelle %1 %2.\n%3 Zwei Treiber an einem Modul würden sich gegenseitig "
               "stören.\nAbhilfe: %4.")
        .arg(wo, wer, simTex, abhilfe);
}

QString AllTex(const PorLag& l)
{
    return QStringLiteral(
               "Das Programm steuert das Modul an der Adresse %1 direkt an, kann die Schnittstelle %2 aber nicht "
               "für sich allein belegen (%3). Ein Druckertreiber oder ein anderes Programm könnte dazwischen "
               "auf die Schnittstelle schreiben.\n"
               "Abhilfe: den Benutzer in die Gruppe lp aufnehmen (sudo adduser %4 lp) und neu anmelden.")
        .arg(BasTex(l.basis), l.klaGer, l.klaGrund.isEmpty() ? QStringLiteral("keine Berechtigung") : l.klaGrund,
             l.benutzer.isEmpty() ? QStringLiteral("\"$(id -un)\"") : l.benutzer);
}

QString RooTex(const PorLag& l)
{
    return QStringLiteral(
               "Das ganze Programm läuft als root, also mit Administratorrechten: auch die Dateiverwaltung kann "
               "dann jede Datei überschreiben.\n"
               "Abhilfe: das Programm als normaler Benutzer starten. Den Portzugriff gibt ihm einmalig "
               "sudo setcap cap_sys_rawio+ep %1; mit sudo gestartet arbeitet es als der aufrufende Benutzer.")
        .arg(l.proPfa);
}

QString Anh(const QString& text, const QString& mehr)
{
    return text.isEmpty() ? mehr : text + QStringLiteral("\n\n") + mehr;
}

PorErg EntOhneRoot(const PorLag& lag)
{
    PorErg e;
    if (lag.simulieren) {
        if (!lag.abgelegt)
            e.hinweis = QStringLiteral(
                            "Die Rechte des Programms ließen sich nicht vollständig abgeben (%1).\n"
                            "Abhilfe: das Programm als normaler Benutzer starten, nicht als root.")
                            .arg(lag.ablFeh);
        return e;
    }
    if (lag.archOk && lag.portDa && lag.recFeh == 0 && lag.abgelegt) {
        if (lag.kla == KlaZus::Belegt) {
            e.hinweis = BelTex(lag);
            return e;
        }
        e.direkt = true;
        if (lag.kla == KlaZus::KeinZugriff)
            e.hinweis = AllTex(lag);
        return e;
    }
    e.hinweis = UrsTex(lag);
    if (!lag.abgelegt && lag.recFeh != 0)
        e.hinweis += QStringLiteral("\nAußerdem ließen sich die Rechte des Programms nicht vollständig abgeben (%1).")
                         .arg(lag.ablFeh);
    return e;
}

}  // namespace

PorErg PorEnt(const PorLag& lag)
{
    PorErg e = EntOhneRoot(lag);
    if (lag.root && lag.abgelegt)
        e.hinweis = Anh(e.hinweis, RooTex(lag));
    return e;
}

QString PorKopFeh(const PorLag& l, const PorErg& erg, bool dienst)
{
    if (l.simulieren || (erg.direkt && l.kla != KlaZus::KeinZugriff))
        return {};
    const QString adr = BasTex(l.basis);
    // How it comes back: the unit restarts the service by itself every few
    // seconds; by hand, the user starts it again.
    const QString neu = dienst ? QStringLiteral("Der Dienst startet danach innerhalb weniger Sekunden von selbst "
                                                "neu (sofort: sudo systemctl restart yrn-win).")
                               : QStringLiteral("Danach das Programm neu starten.");
    const QString ende = QStringLiteral("Ohne --simulate arbeitet das Programm ohne Fenster nie mit dem simulierten "
                                        "Modul; es endet.");
    QString grund, abhilfe;
    if (!l.archOk) {
        grund = QStringLiteral("Direkter Portzugriff ist in dieser Ausgabe des Programms nicht eingebaut; es gibt "
                               "ihn nur unter Linux auf PCs mit x86-Prozessor.");
        abhilfe = dienst ? QStringLiteral("Abhilfe: den Dienst nicht auf diesem Rechner betreiben.")
                         : QStringLiteral("Abhilfe: mit --simulate starten.");
        return grund + QLatin1Char('\n') + ende + QLatin1Char('\n') + abhilfe;
    }
    if (!l.portDa) {
        grund = QStringLiteral("An der Adresse %1 meldet das System keine parallele Schnittstelle (Treiber "
                               "parport_pc nicht geladen?).")
                    .arg(adr);
        abhilfe = QStringLiteral("Abhilfe: den Treiber laden (sudo modprobe parport_pc)%1. %2")
                      .arg(l.basisGenannt ? QStringLiteral(" und die Adresse in --io-base prüfen")
                                          : QString(),
                           neu);
    } else if (l.recFeh == EPERM && l.sperre) {
        grund = QStringLiteral("Der Kernel sperrt den direkten Portzugriff (Kernel-Lockdown, meist durch Secure "
                               "Boot).");
        abhilfe = QStringLiteral("Abhilfe: den Rechner ohne Lockdown starten.");
    } else if (l.recFeh == EPERM || l.recFeh == EACCES) {
        grund = QStringLiteral("Das Programm hat keine Berechtigung für den direkten Portzugriff an der Adresse %1.")
                    .arg(adr);
        abhilfe = dienst ? QStringLiteral("Abhilfe: in der Unit AmbientCapabilities=CAP_SYS_RAWIO und "
                                          "CapabilityBoundingSet=CAP_SYS_RAWIO lassen (sudo systemctl edit "
                                          "yrn-win zeigt die Änderungen), dann sudo systemctl restart yrn-win.")
                         : QStringLiteral("Abhilfe (einmalig, als Administrator): sudo setcap cap_sys_rawio+ep %1")
                               .arg(l.proPfa);
    } else if (l.recFeh != 0) {
        grund = QStringLiteral("Direkter Portzugriff an der Adresse %1 ist nicht möglich (Fehlernummer %2).")
                    .arg(adr)
                    .arg(l.recFeh);
    } else if (l.kla == KlaZus::Belegt) {
        const QString wo = QStringLiteral("%1 (%2)").arg(l.klaGer, adr);
        if (l.klaHal.startsWith(QLatin1String("lp"))) {
            grund = QStringLiteral("Die parallele Schnittstelle %1 hält der Druckertreiber lp belegt.").arg(wo);
            abhilfe = QStringLiteral("Abhilfe: den Druckertreiber entladen (sudo modprobe -r lp) und nicht mehr beim "
                                     "Start laden lassen (die Zeile „lp“ in /etc/modules-load.d/, etwa "
                                     "cups-filters.conf, entfernen). %1")
                          .arg(neu);
        } else {
            grund = QStringLiteral("Die parallele Schnittstelle %1 hält %2 belegt.")
                        .arg(wo, l.klaHal.isEmpty() || l.klaHal.startsWith(QLatin1String("ppdev"))
                                     ? QStringLiteral("ein anderes Programm, vielleicht eine zweite Kopie dieses "
                                                      "Programms,")
                                     : l.klaHal);
            abhilfe = QStringLiteral("Abhilfe: das andere Programm beenden (sudo fuser -v %1 zeigt es). %2")
                          .arg(l.klaGer, neu);
        }
    } else if (l.kla == KlaZus::KeinZugriff) {
        grund = QStringLiteral("Das Programm kann die Schnittstelle %1 (%2) nicht für sich allein belegen (%3); "
                               "ein zweites Programm könnte dasselbe Modul ansteuern.")
                    .arg(l.klaGer, adr,
                         l.klaGrund.isEmpty() ? QStringLiteral("keine Berechtigung") : l.klaGrund);
        abhilfe = dienst ? QStringLiteral("Abhilfe: in der Unit DeviceAllow=char-ppdev rw und "
                                          "SupplementaryGroups=lp lassen (sudo systemctl edit yrn-win zeigt die "
                                          "Änderungen), dann sudo systemctl restart yrn-win.")
                         : QStringLiteral("Abhilfe: den Benutzer in die Gruppe lp aufnehmen (sudo adduser %1 lp) "
                                          "und neu anmelden.")
                               .arg(l.benutzer.isEmpty() ? QStringLiteral("\"$(id -un)\"") : l.benutzer);
    } else {
        grund = erg.hinweis;
    }
    QString t = grund + QLatin1Char('\n') + ende;
    if (!abhilfe.isEmpty())
        t += QLatin1Char('\n') + abhilfe;
    return t;
}
