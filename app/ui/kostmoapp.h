// Start-up entry: installs on first use, runs start-up and shows the main window or the first-start dialog.
#pragma once

#include "app/appcontext.h"
#include "app/programlock.h"

#include <QPointer>
#include <QStringList>
#include <memory>

namespace kostmo {

class MDIForm1;
class ProgramChannel;
class Start;

class KostmoApp {
public:
    ~KostmoApp();

    // Runs the whole start for the command line `arguments` ("--ini FILE", "--install DIR",
    // Meal-Master files): when no ko20.ini exists the program directory is installed first. An
    // unknown option is a failure; --help and --version are the caller's (see WindowCommandLine).
    // Returns nullptr with `failure` set when start-up ends the program. When another program
    // runs on the directory, files are handed to it: nullptr with `handedOver` set, no failure.
    static std::unique_ptr<KostmoApp> start(const QStringList& arguments, Services services, QString* failure = nullptr,
                                            bool* handedOver = nullptr);

    AppContext& context() { return *m_ctx; }
    // The main window once it exists (after a normal start or a confirmed first start).
    MDIForm1* mainWindow() const;
    // The first-start dialog while it is open.
    Start* startDialog() const;
    // Creates (if needed) and shows the main window; used by the first-start dialog.
    MDIForm1* showMainWindow();
    // Brings the program to the front and imports Meal-Master files through the main window,
    // once there is one (after the first start).
    void openFiles(const QStringList& files);
    // Takes the files of later starts on the same directory (nullptr when it could not listen).
    ProgramChannel* channel() const { return m_channel.get(); }

private:
    KostmoApp() = default;

    ProgramLock m_lock; // held for the run; released after the context is gone
    std::unique_ptr<ProgramChannel> m_channel;
    QStringList m_pendingFiles;
    std::unique_ptr<AppContext> m_ctx;
    QPointer<MDIForm1> m_main;
    QPointer<Start> m_start;
    bool m_started = false;
    int m_damageAtStart = 0;
};

} // namespace kostmo
