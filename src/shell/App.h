#pragma once
#include <QObject>
#include <QString>
#include <memory>

class CANMaster13;
class FTDId2xx;

// The application object: the program-wide state and services. Exactly one
// exists from start-up to the end of the run.
class App : public QObject
{
    Q_OBJECT
public:
    ~App() override;

    // The application object; nullptr only before _NewAppInstance.
    static App *instance();

    // Start-up, in this order: _NewAppInstance, _ApplicationAddMenuHandlers,
    // Event_Open, _MakeDefaultView.
    static void _NewAppInstance();
    static void _ApplicationAddMenuHandlers();
    static void _MakeDefaultView();
    static int _Startup();

    void Event_Open();

    // Menu commands; each returns false.
    bool _LanguageItemEnglish_Action();
    bool _LanguageItemFrench_Action();
    bool _LanguageItemGerman_Action();
    bool _FileMenuMFX_Action();
    bool _AboutMenuItem_Action();
    bool _HelpMenuTipps_Action();
    bool _LanguageItemNederland_Action();
    bool _HelpMenuDCCCV29_Action();
    bool _HelpMenuDCCLongAdr_Action();

    // Asks a Continue/Cancel question; true unless the user cancels.
    bool MessageWithCancel(const QString &question);
    // Labels the menus in gLanguage and tells the windows, which relabel
    // themselves (languageChanged).
    void AdjustMenusToLanguage();

    qint32 gmTranslateBaudrate(qint32 index) const;
    qint32 GetMacOSXSubVersion() const;
    QString gmGetRootFoldersName() const;
    QString GetD2xxPortName(qint32 i) const;
    // Where the D2XX library is looked for (FTDI installs it in
    // /usr/local/lib); tests set their own before start-up.
    static QString d2xxLibraryPath();
    static void setD2xxLibraryPath(const QString &path);
    qint32 GetD2xxPortCount() const;

    // The interface language (LanguageCode): 0 English, 1 French, 2 German,
    // 4 Dutch; any other value reads as English.
    qint32 gLanguage = 0;
    QString gMyVersion;
    bool gUserCancel = false;
    CANMaster13 *gCANMaster13 = nullptr;
    qint32 pMyD2xxPortIndexNumber = 0;
    QString pMyD2xxSerialNumber;
    FTDId2xx *gFTDId2xxDriver = nullptr;

signals:
    // The interface language (gLanguage) was set.
    void languageChanged();

private:
    App();
    std::unique_ptr<CANMaster13> m_canMaster;
    std::unique_ptr<FTDId2xx> m_d2xx;
};


// The minor number of a "sysv" answer (0x1048 gives 4): 0 when the query
// failed, -1 for a system that is not 10.x.
qint32 MacOSXSubVersionOf(bool queryOk, qint32 answer);
