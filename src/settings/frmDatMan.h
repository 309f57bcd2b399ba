// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmDatMan, "Dateimanager": picks a drive, a directory and a settings file,
// and saves, loads or deletes it. It hands its results back only through the
// program-wide variables and closes itself after every save, load and delete.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class VerLis;
struct ProUmg;

class frmDatMan : public QMainWindow {
    Q_OBJECT
public:
    // kan: the channel window, whose top-left corner the dialog takes.
    explicit frmDatMan(ProUmg& umg, QWidget* kan = nullptr, QWidget* parent = nullptr);
    ~frmDatMan() override;

    // The path step: path display, DatPfa and the name field.
    void PfaNam();
    // "Laufwerk nicht bereit" message.
    void LauWerFeh();

    void drvLauWer_Change();
    void dirVerZei_Change();
    void filDat_Click();
    void cmdDatSpe_Click();
    void cmdDatLad_Click();
    void cmdDatLös_Click();
    void cmdAbb_Click();
    void Sch_Click();

    // Characters a name to be saved must not contain.
    static const QString UngZei;

    std::array<QLabel*, 5> Label1{};
    QLabel *Label7 = nullptr, *lblPfaAng = nullptr;
    QComboBox* drvLauWer = nullptr;
    VerLis* dirVerZei = nullptr;
    QListWidget* filDat = nullptr;
    QLineEdit* txtDatNam = nullptr;
    QPushButton *cmdDatLös = nullptr, *cmdDatLad = nullptr, *cmdDatSpe = nullptr, *cmdAbb = nullptr;
    QMenu* xxx = nullptr;
    QAction* Sch = nullptr;

private:
    void Aufbau();
    void LauWerFuellen(const QString& staVer);
    void filDatFuellen();
    QString filDatAuswahl() const;
    void EinMel();
    void Melden(const QString& tex, int16_t sti, const QString& tit);
    int16_t Fragen(const QString& tex);

    ProUmg& umg_;
    QPointer<QWidget> kan_;
    QHash<QString, QString> lauVer_;  // last directory per volume, like a drive's current directory
};

// The directory the file manager starts in: the program's directory where the
// user can write there, else the documents folder (else the home directory).
QString StaVer(const QString& proVer);
