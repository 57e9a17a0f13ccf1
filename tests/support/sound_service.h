#pragma once

// A sound server of one test alone (scripts/services/pulse.sh, under a
// folder of its own), which the test can stop, let go on or kill at any
// moment without touching the server the other tests share. The process
// talks to it (PULSE_SERVER) for as long as the object lives.

#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class PrivateSoundServer {
  public:
    PrivateSoundServer() : previous_(qgetenv("PULSE_SERVER")) { Start(); }
    ~PrivateSoundServer() {
        End();
        if (previous_.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous_);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool Ok() const { return server_ > 0; }
    // As a debugger or a job-control stop would: the server keeps its
    // connections but answers nothing.
    void Stop() { Signal(SIGSTOP); }
    void Continue() { Signal(SIGCONT); }
    // Gone, as after a crash.
    void Kill() {
        Signal(SIGCONT);
        Signal(SIGKILL);
        server_ = 0;
    }
    // True when the server answers a client within a second.
    bool Answers() const {
        QProcess p;
        p.start("pactl", {"info"});
        if (p.waitForFinished(1000)) return p.exitCode() == 0;
        p.kill();
        p.waitForFinished(1000);
        return false;
    }

  private:
    bool Start() {
        if (!dir_.isValid()) return false;
        // Its runtime folder, and so its socket, inside this test's folder.
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        bash.setProcessEnvironment(env);
        bash.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bash.start(
            "bash",
            {"-c", "source \"$0\" && start_pulse \"$1\" >&2 && echo $PULSE_PID $PULSE_MONITOR_PID",
             BOOK_PULSE_SCRIPT, dir_.path()});
        if (!bash.waitForFinished(20000)) {
            bash.kill();
            return false;
        }
        const QList<QByteArray> pids = bash.readAllStandardOutput().trimmed().split(' ');
        if (bash.exitCode() != 0 || pids.size() != 2) return false;
        server_ = pids[0].toInt();
        monitor_ = pids[1].toInt();
        qputenv("PULSE_SERVER", "unix:" + dir_.filePath("xdg/pulse/native").toLocal8Bit());
        return server_ > 0;
    }
    void End() {
        for (pid_t* pid : {&monitor_, &server_}) {
            if (*pid <= 0) continue;
            ::kill(*pid, SIGCONT);
            ::kill(*pid, SIGKILL);
            // Not our child (bash started it): wait until it is gone.
            QDeadlineTimer deadline(5000);
            while (Alive(*pid) && !deadline.hasExpired()) QThread::msleep(10);
            *pid = 0;
        }
    }
    // A zombie that nobody reaps counts as gone.
    static bool Alive(pid_t pid) {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && line.size() > end + 2 && line[end + 2] != 'Z';
    }
    void Signal(int sig) {
        if (server_ > 0) ::kill(server_, sig);
    }

    QTemporaryDir dir_;
    QByteArray previous_;
    pid_t server_ = 0;
    pid_t monitor_ = 0;
};
