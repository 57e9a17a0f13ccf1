// The music player window: choosing a file, the nine buttons and their
// enabling, the three status lines and the dialog keys, with real wave, MIDI
// and video files played through a real sound server.

// Mouse events go through the window to the topmost widget, as the reader's do.
#define QTEST_QPA_MOUSE_HANDLING
#include <gst/gst.h>

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "music/player_dialog.h"
#include "platform/testing/stand_ins.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/stdctrls.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/media_files.h"
#include "support/test_main.h"
#include "support/ui.h"
#include "support/video_files.h"

Q_DECLARE_METATYPE(TMPNotifyValues)

namespace {

using Reports = QList<TMPNotifyValues>;

const char* const kFilter =
    "windows wave (*.wav)|*.wav|midi music (*.mid)|*.mid|vidio for windows (*avi)|*.avi|all*.*| "
    "*.*";

// The connection line for each outcome.
const char* const kConnection[] = {" 연결이 되었습니다 ", "곡을 바꿉니다 ", "연결을 중지합니다 ",
                                   "연결되지 않았습니다 "};

QString Caption(const TControl* c) {
    return QString::fromStdString(c->Caption());
}

const char* const kButtonNames[] = {"Play", "Pause", "Stop",   "Next", "Prev",
                                    "Step", "Back",  "Record", "Eject"};

// The enabled buttons, left to right.
QString EnabledButtons(const TMediaPlayer& p) {
    QStringList on;
    for (int i = 0; i < kMPButtonCount; ++i)
        if (p.ButtonEnabled(TMPBtnType(i))) on << kButtonNames[i];
    return on.join(' ');
}

QLineEdit* NameEdit(QFileDialog& d) {
    return d.findChild<QLineEdit*>("fileNameEdit");
}

// What the media system says about a file it cannot play, asked through its
// own command-line tool rather than the engine under test.
QString MediaSystemError(const QString& path) {
    QProcess discoverer;
    discoverer.start("gst-discoverer-1.0", {path});
    if (!discoverer.waitForFinished(20000)) return {};
    const QStringList lines = QString::fromUtf8(discoverer.readAllStandardOutput()).split('\n');
    const int at = lines.indexOf("An error was encountered while discovering the file");
    return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QString();
}

// One press of a player button and what it leads to.
struct Press {
    TMPBtnType button;
    TMPModes mode;          // right after the press
    const char* enabled;    // once its reports have come
    const char* playState;  // Label4
    Reports reports;        // the reports it brings
};

}  // namespace

class TestMusicPlayer : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    TBtnRightDlg* dlg_ = nullptr;
    TMediaPlayer* player_ = nullptr;
    // The reader at the open dialog.
    TScriptedAnswers answers_;
    QStringList errors_;
    Reports reports_;
    // What the open dialog showed each time it opened.
    struct Shown {
        int filter;  // from 1
        QString name, folder;
        QStringList descriptions;
    };
    QList<Shown> shown_;

    QString File(const QString& name) const { return dir_.filePath(name); }

    // The next open dialogs take `path`, typed into the name field, with the
    // pair `filter` (from 1; 0 keeps the one shown); an empty path cancels.
    void Answer(const QString& path, int filter = 0) {
        answers_.openFile = [this, path, filter](QFileDialog& d) {
            // The pairs as the reader sees them.
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            QStringList descriptions;
            for (int i = 0; i < types->count(); ++i) descriptions << types->itemText(i);
            shown_ << Shown{types->currentIndex() + 1, NameEdit(d)->text(),
                            d.directory().absolutePath(), descriptions};
            if (filter) d.selectNameFilter(d.nameFilters().at(filter - 1));
            if (path.isEmpty()) return false;
            NameEdit(d)->setText(path);
            return true;
        };
    }
    bool ShowPlayer() {
        dlg_->Show();
        return Activate(dlg_);
    }
    // 새로열기, clicked with the mouse.
    void OpenFile(const QString& path, int filter = 0) {
        Answer(path, filter);
        ClickOn(dlg_->OKBtn, dlg_->OKBtn->Width() / 2, dlg_->OKBtn->Height() / 2);
    }
    QPoint Centre(TMPBtnType b) const {
        const TRect r = player_->ButtonRect(b);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Click(TMPBtnType b) { ClickOn(player_, Centre(b).x(), Centre(b).y()); }
    void Key(Qt::Key key) { QTest::keyClick(WindowOf(*dlg_)->windowHandle(), key); }
    bool PlayedPast(std::int64_t ms) {
        return QTest::qWaitFor([&] { return player_->Position() > ms; }, 5000);
    }
    // Reports come from the event loop; one that should not come gets the
    // same chance to arrive as one that should.
    void Settle() { QTest::qWait(60); }
    QStringList StatusLines() const {
        return {Caption(dlg_->Label1), Caption(dlg_->Label2), Caption(dlg_->Label4)};
    }
    static QString Describe(TMPBtnType b, TMPModes mode, const QString& enabled,
                            const QString& playState, const Reports& reports) {
        QStringList r;
        for (TMPNotifyValues v : reports) r << QString::number(v);
        return QString("%1: mode %2 | %3 | %4 | reports %5")
            .arg(kButtonNames[b])
            .arg(int(mode))
            .arg(enabled, playState, r.join(','));
    }
    // Opens the file, with nothing reported, for PressInTurn.
    void OpenQuietly(const QString& file) {
        OpenFile(File(file));
        QCOMPARE(errors_, QStringList());
        Settle();
        reports_.clear();
    }
    void PressInTurn(const std::vector<Press>& presses) {
        for (const Press& p : presses) {
            const qsizetype before = reports_.size();
            Click(p.button);
            const TMPModes mode = player_->Mode();
            QTRY_COMPARE(reports_.size(), before + p.reports.size());
            Settle();
            const Reports brought = reports_.mid(before);
            QCOMPARE(
                Describe(p.button, mode, EnabledButtons(*player_), Caption(dlg_->Label4), brought),
                Describe(p.button, p.mode, p.enabled, p.playState, p.reports));
            if (!brought.isEmpty())
                QCOMPARE(Caption(dlg_->Label2), QString(kConnection[brought.last()]));
        }
    }

  private slots:
    void initTestCase() {
        REQUIRE_SOUND_SERVER();
        QVERIFY(dir_.isValid());
        SetPlayersVideoOutput(TVideoOutput::Discard);
        QVERIFY(WriteFile(File("short.wav"), ToneWav(0.4)));
        QVERIFY(WriteFile(File("long.wav"), ToneWav(4.0)));
        QVERIFY(WriteFile(File("chords.mid"), ChordsMidi()));
        QVERIFY(MakeAvi(File("clip.avi"), 25));
        QVERIFY(WriteFile(File("empty.wav"), ""));
        QVERIFY(WriteFile(File("text.wav"), "This is not a sound.\n"));
        QVERIFY(WriteFile(File("notes.txt"), "Notes for a reading, not music.\n"));
        Application->OnShowException = [this](const String& m) {
            errors_ << QString::fromStdString(m);
        };
    }
    void cleanupTestCase() { Application->OnShowException = nullptr; }
    void init() {
        CreateBook();
        dlg_ = book.player;
        player_ = dlg_->MediaPlayer1;
        errors_.clear();
        reports_.clear();
        shown_.clear();
        const TNotifyEvent notify = player_->OnNotify;
        player_->OnNotify = [this, notify](TObject* sender) {
            reports_ << player_->NotifyValue();
            notify(sender);
        };
    }
    void cleanup() {
        answers_.openFile = nullptr;
        DestroyBook();
    }

    // Empty lines, no file, no player button to press, the keyboard on
    // 새로열기; the player is no stop for the keyboard.
    void startsEmpty() {
        QVERIFY(ShowPlayer());
        for (const TLabel* l : {dlg_->Label1, dlg_->Label2, dlg_->Label3, dlg_->Label4})
            QCOMPARE(Caption(l), QString());
        QVERIFY(dlg_->Label3->Left() + dlg_->Label3->Width() <= 0);
        QVERIFY(!player_->IsOpen());
        QCOMPARE(EnabledButtons(*player_), QString());
        QCOMPARE(QApplication::focusWidget(), WidgetOf(*dlg_->OKBtn));
        QVERIFY(!player_->TabStop());
        QVERIFY(dlg_->OKBtn->Default());
        QVERIFY(dlg_->CancelBtn->Cancel());
        QCOMPARE(dlg_->CancelBtn->Width(), 0);
        QCOMPARE(dlg_->CancelBtn->Height(), 0);
        QCOMPARE(dlg_->OpenDialog1->Filter(), String(kFilter));
        QCOMPARE(dlg_->OpenDialog1->Filter().size(), std::size_t(94));
    }

    // A reader without the pointer plays a file through the buttons' press
    // actions: each button is there to assistive technology, says whether
    // it works now, and pressed so acts as the pointer's press (the
    // player's click handler first: the play line).
    void theButtonsArePressedThroughAssistiveTechnology() {
        QVERIFY(ShowPlayer());
        OpenQuietly("long.wav");
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(WidgetOf(*player_));
        QVERIFY(bar);
        // A button that cannot be pressed says so after its name, for flat
        // review, which reads the name alone.
        const QString cannot = QStringLiteral(", 누를 수 없음");
        std::map<QString, QAccessibleInterface*> buttons;
        for (int i = 0; i < bar->childCount(); ++i)
            if (bar->child(i)->role() == QAccessible::Button)
                buttons[bar->child(i)->text(QAccessible::Name).remove(cannot)] = bar->child(i);
        QCOMPARE(buttons.size(), std::size_t(9));
        // 1 when it can be pressed, 0 when not, -1 when name and state disagree.
        auto works = [&](const char* name) {
            QAccessibleInterface* b = buttons.at(name);
            const bool disabled = b->state().disabled;
            if (b->text(QAccessible::Name).endsWith(cannot) != disabled) return -1;
            return disabled ? 0 : 1;
        };
        QCOMPARE(works("재생"), 1);
        QCOMPARE(works("정지"), 0);
        QCOMPARE(works("일시 정지"), 0);
        const QString press = QAccessibleActionInterface::pressAction();
        buttons.at("정지")->actionInterface()->doAction(press);  // does nothing while it cannot
        QCOMPARE(player_->Mode(), mpStopped);
        buttons.at("재생")->actionInterface()->doAction(press);
        QTRY_COMPARE(player_->Mode(), mpPlaying);
        QCOMPARE(Caption(dlg_->Label4), QString("연주중입니다 "));
        QCOMPARE(works("정지"), 1);
        QCOMPARE(works("재생"), 0);
        buttons.at("정지")->actionInterface()->doAction(press);
        QTRY_COMPARE(player_->Mode(), mpStopped);
        QCOMPARE(Caption(dlg_->Label4), QString("연주를 끝냅니다 "));
        // Still no stop for the keyboard.
        QVERIFY(!player_->TabStop());
        QCOMPARE(WidgetOf(*player_)->focusPolicy(), Qt::NoFocus);
    }

    // Each kind of file opens, plays to its end and reports it; the bar takes
    // no focus from the buttons.
    void playsEachKindToTheEnd_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QString>("playing");
        QTest::newRow("wave") << "short.wav"
                              << "Play Next Prev"
                              << "Pause Stop Next Prev";
        QTest::newRow("midi") << "chords.mid"
                              << "Play Next Prev"
                              << "Pause Stop Next Prev";
        QTest::newRow("video") << "clip.avi"
                               << "Play Next Prev Step Back"
                               << "Pause Stop Next Prev Step Back";
    }
    void playsEachKindToTheEnd() {
        QFETCH(QString, file);
        QFETCH(QString, stopped);
        QFETCH(QString, playing);
        QVERIFY(ShowPlayer());
        OpenFile(File(file));
        QCOMPARE(errors_, QStringList());
        QCOMPARE(Caption(dlg_->Label1), File(file));
        QCOMPARE(player_->FileName(), File(file).toStdString());
        QCOMPARE(player_->Mode(), mpStopped);
        QCOMPARE(EnabledButtons(*player_), stopped);
        // Opening only asks the next command to report.
        QVERIFY(player_->Notify());
        Settle();
        QCOMPARE(reports_, Reports{});

        QVERIFY(Activate(dlg_));
        WidgetOf(*dlg_->OKBtn)->setFocus();
        Click(btPlay);
        QCOMPARE(player_->Mode(), mpPlaying);
        QCOMPARE(Caption(dlg_->Label4), QString("연주중입니다 "));
        QCOMPARE(EnabledButtons(*player_), playing);
        QCOMPARE(QApplication::focusWidget(), WidgetOf(*dlg_->OKBtn));
        QTRY_COMPARE_WITH_TIMEOUT(reports_, Reports{nvSuccessful}, 5000);
        QCOMPARE(Caption(dlg_->Label2), QString(" 연결이 되었습니다 "));
        QCOMPARE(player_->Mode(), mpStopped);
        QCOMPARE(EnabledButtons(*player_), stopped);
        QVERIFY(player_->Notify());
    }

    // The first file falls silent, the file line and the buttons are the
    // second's, and the cut-off play says so.
    void openingAnotherWhilePlaying() {
        QVERIFY(ShowPlayer());
        OpenFile(File("long.wav"));
        Click(btPlay);
        QVERIFY(PlayedPast(100));
        OpenFile(File("clip.avi"));
        QCOMPARE(errors_, QStringList());
        QCOMPARE(player_->Mode(), mpStopped);
        QCOMPARE(player_->Position(), 0);
        QVERIFY2(std::abs(player_->Length() - 1000) <= 60,
                 qPrintable(QString::number(player_->Length())));
        QCOMPARE(Caption(dlg_->Label1), File("clip.avi"));
        QCOMPARE(EnabledButtons(*player_), QString("Play Next Prev Step Back"));
        QTRY_COMPARE(reports_, Reports{nvAborted});
        QCOMPARE(Caption(dlg_->Label2), QString("연결을 중지합니다 "));
        QCOMPARE(Caption(dlg_->Label4), QString("연주중입니다 "));
    }

    // Play, pause, resume (Pause again), play over it, stop, skip: the
    // enabling, the play-state line and the reports each press brings. Every
    // report asks the next command for one too.
    void pauseResumeStopAndSkip() {
        QVERIFY(ShowPlayer());
        const char* const playing = "Pause Stop Next Prev";
        const char* const paused = "Play Pause Stop Next Prev";
        const char* const stopped = "Play Next Prev";
        OpenQuietly("long.wav");
        PressInTurn({
            {btPlay, mpPlaying, playing, "연주중입니다 ", {}},
            {btPause, mpPaused, paused, "잠시 멈춥니다 ", {nvAborted}},
            {btPause, mpPlaying, paused, "잠시 멈춥니다 ", {}},
            {btPlay, mpPlaying, playing, "연주중입니다 ", {nvSuperseded}},
            {btStop, mpStopped, stopped, "연주를 끝냅니다 ", {nvAborted, nvSuccessful}},
            {btNext, mpStopped, stopped, "다음 곡을 연주합니다 ", {nvSuccessful}},
            {btPrev, mpStopped, stopped, "앞 곡을 연주합니다 ", {nvSuccessful}},
            {btPlay, mpPlaying, playing, "연주중입니다 ", {}},
            {btNext, mpStopped, stopped, "다음 곡을 연주합니다 ", {nvAborted}},
            // Sound has no pictures to step through; nothing records
            // or ejects a file.
            {btStep, mpStopped, stopped, "다음 곡을 연주합니다 ", {}},
            {btRecord, mpStopped, stopped, "다음 곡을 연주합니다 ", {}},
            {btEject, mpStopped, stopped, "다음 곡을 연주합니다 ", {}},
        });
    }

    // Step and Back move through a video and leave the play-state line.
    void stepAndBackOnVideo() {
        QVERIFY(ShowPlayer());
        const char* const stopped = "Play Next Prev Step Back";
        OpenQuietly("clip.avi");
        PressInTurn({
            {btPrev, mpStopped, stopped, "앞 곡을 연주합니다 ", {nvSuccessful}},
            {btStep, mpStopped, stopped, "앞 곡을 연주합니다 ", {nvSuccessful}},
        });
        QVERIFY2(std::abs(player_->Position() - player_->Length() / 10) <= 40,
                 qPrintable(QString::number(player_->Position())));
        PressInTurn({
            {btPlay, mpPlaying, "Pause Stop Next Prev Step Back", "연주중입니다 ", {}},
            {btStep, mpStopped, stopped, "연주중입니다 ", {nvAborted}},
            {btBack, mpStopped, stopped, "연주중입니다 ", {nvSuccessful}},
            {btRecord, mpStopped, stopped, "연주중입니다 ", {}},
            {btEject, mpStopped, stopped, "연주중입니다 ", {}},
        });
    }

    void playStateLineByButton_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("line");  // null: unchanged
        QTest::newRow("play") << int(btPlay) << "연주중입니다 ";
        QTest::newRow("pause") << int(btPause) << "잠시 멈춥니다 ";
        QTest::newRow("stop") << int(btStop) << "연주를 끝냅니다 ";
        QTest::newRow("next") << int(btNext) << "다음 곡을 연주합니다 ";
        QTest::newRow("prev") << int(btPrev) << "앞 곡을 연주합니다 ";
        for (TMPBtnType b : {btStep, btBack, btRecord, btEject})
            QTest::newRow(kButtonNames[b]) << int(b) << QString();
    }
    void playStateLineByButton() {
        QFETCH(int, button);
        QFETCH(QString, line);
        dlg_->Label4->SetCaption("before");
        bool doDefault = true;
        dlg_->MediaPlayer1Click(player_, TMPBtnType(button), doDefault);
        QVERIFY(doDefault);
        QCOMPARE(Caption(dlg_->Label4), line.isNull() ? QString("before") : line);
    }

    // A press counts when let go over the same button; a disabled button
    // raises nothing; a handler that clears DoDefault keeps the action back.
    void pressingTheBar() {
        QVERIFY(ShowPlayer());
        OpenFile(File("short.wav"));
        PressOn(player_, Centre(btPlay).x(), Centre(btPlay).y());
        MoveTo(player_, Centre(btNext).x(), Centre(btNext).y());
        QTest::mouseRelease(WindowOf(*dlg_)->windowHandle(), Qt::LeftButton, {},
                            WindowPoint(player_, Centre(btNext).x(), Centre(btNext).y()));
        QCOMPARE(player_->Mode(), mpStopped);
        QCOMPARE(Caption(dlg_->Label4), QString());

        QList<int> clicked;
        const EMPNotify shown = player_->OnClick;
        player_->OnClick = [&](TObject* sender, TMPBtnType b, bool& doDefault) {
            clicked << b;
            shown(sender, b, doDefault);
            doDefault = false;
        };
        Click(btStop);
        QCOMPARE(clicked, QList<int>{});
        Click(btPlay);
        QCOMPARE(clicked, QList<int>{btPlay});
        QCOMPARE(Caption(dlg_->Label4), QString("연주중입니다 "));
        QCOMPARE(player_->Mode(), mpStopped);
        QCOMPARE(EnabledButtons(*player_), QString("Play Next Prev"));
    }

    // Escape presses the zero-size cancel button, which does nothing; Enter
    // presses 새로열기 unless another button has the focus.
    void dialogKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");  // the button with the focus; empty: none
        QTest::addColumn<bool>("cancelPressed");
        QTest::addColumn<bool>("openDialogRuns");
        QTest::addColumn<bool>("stillShown");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "OKBtn" << true << false << true;
        QTest::newRow("Escape, on 닫기")
            << int(Qt::Key_Escape) << "HelpBtn" << true << false << true;
        QTest::newRow("Enter on 새로열기")
            << int(Qt::Key_Return) << "OKBtn" << false << true << true;
        QTest::newRow("Enter, no button focused")
            << int(Qt::Key_Return) << "" << false << true << true;
        QTest::newRow("Enter on 닫기")
            << int(Qt::Key_Return) << "HelpBtn" << false << false << false;
    }
    void dialogKeys() {
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(bool, cancelPressed);
        QFETCH(bool, openDialogRuns);
        QFETCH(bool, stillShown);
        QVERIFY(ShowPlayer());
        int cancels = 0;
        dlg_->CancelBtn->OnClick = [&](TObject*) { ++cancels; };
        Answer("");
        if (focus.isEmpty())
            QApplication::focusWidget()->clearFocus();
        else
            WidgetOf(*dynamic_cast<TWinControl*>(dlg_->FindComponent(focus.toStdString())))
                ->setFocus();
        const QStringList lines = StatusLines();
        Key(Qt::Key(key));
        QCOMPARE(cancels, cancelPressed ? 1 : 0);
        QCOMPARE(shown_.size(), openDialogRuns ? 1 : 0);
        QCOMPARE(dlg_->Visible(), stillShown);
        QCOMPARE(StatusLines(), lines);
        QCOMPARE(errors_, QStringList());
    }

    // 닫기 hides the window and the music goes on; F3 on the book shows it
    // again where it was, as it was.
    void hidingWhilePlayingAndShowingAgain() {
        book.main->Show();
        QVERIFY(Activate(book.main));
        QTest::keyClick(WindowOf(*book.main), Qt::Key_F3);
        QVERIFY(dlg_->Visible());
        QVERIFY(Activate(dlg_));
        OpenFile(File("long.wav"));
        Click(btPlay);
        QVERIFY(PlayedPast(100));
        dlg_->SetBounds(40, 60, dlg_->Width(), dlg_->Height());
        const TRect place = dlg_->BoundsRect();
        const QStringList lines = StatusLines();

        ClickOn(dlg_->HelpBtn, dlg_->HelpBtn->Width() / 2, dlg_->HelpBtn->Height() / 2);
        QVERIFY(!dlg_->Visible());
        QVERIFY(PlayedPast(player_->Position() + 200));
        QCOMPARE(player_->Mode(), mpPlaying);

        QVERIFY(Activate(book.main));
        QTest::keyClick(WindowOf(*book.main), Qt::Key_F3);
        QVERIFY(dlg_->Visible());
        QCOMPARE(dlg_->BoundsRect(), place);
        QCOMPARE(StatusLines(), lines);
        QCOMPARE(player_->Mode(), mpPlaying);
        QCOMPARE(EnabledButtons(*player_), QString("Pause Stop Next Prev"));
        QCOMPARE(errors_, QStringList());
    }

    // The pair chosen first is the first one; later the dialog opens with the
    // pair and file in use. Cancelling changes nothing, playback included.
    void openDialogRemembersItsChoice() {
        QVERIFY(ShowPlayer());
        OpenFile(File("chords.mid"), 2);
        QCOMPARE(shown_.size(), 1);
        QCOMPARE(shown_[0].filter, 1);
        QCOMPARE(shown_[0].name, QString());
        QCOMPARE(shown_[0].descriptions, (QStringList{"windows wave (*.wav)", "midi music (*.mid)",
                                                      "vidio for windows (*avi)", "all*.*"}));
        QCOMPARE(dlg_->OpenDialog1->FilterIndex(), 2);
        Click(btPlay);
        const QStringList lines = StatusLines();

        OpenFile("");
        QCOMPARE(shown_.size(), 2);
        QCOMPARE(shown_[1].filter, 2);
        QCOMPARE(shown_[1].name, QString("chords.mid"));
        QCOMPARE(shown_[1].folder, QDir(dir_.path()).absolutePath());
        QCOMPARE(player_->Mode(), mpPlaying);
        QCOMPARE(player_->FileName(), File("chords.mid").toStdString());
        QCOMPARE(dlg_->OpenDialog1->FilterIndex(), 2);
        QCOMPARE(StatusLines(), lines);
        QCOMPARE(errors_, QStringList());
    }

    // A name typed with double quotes is one file, quotes and all, whether
    // typed with its folder or in the folder the dialog shows.
    void typedNameWithQuotes_data() {
        QTest::addColumn<bool>("withFolder");
        QTest::newRow("with its folder") << true;
        QTest::newRow("in the dialog's folder") << false;
    }
    void typedNameWithQuotes() {
        QFETCH(bool, withFolder);
        const QString quoted = "\"dq\".wav";
        QVERIFY(WriteFile(File(quoted), ToneWav(0.3)));
        // A file the quotes would otherwise stand for.
        QVERIFY(WriteFile(File("dq"), ToneWav(0.3)));
        QVERIFY(ShowPlayer());
        OpenFile(File("short.wav"));
        OpenFile(withFolder ? File(quoted) : quoted);
        QCOMPARE(errors_, QStringList());
        QCOMPARE(player_->FileName(), File(quoted).toStdString());
        QVERIFY(player_->IsOpen());
    }

    // A file that cannot be played: the media system's text in the error
    // box, the new name in the file line and the player, no file open, no
    // button to press, the other lines as they were; the book goes on.
    void openFails_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("filter");
        QTest::newRow("missing file") << "missing.wav" << 0;
        QTest::newRow("empty file") << "empty.wav" << 0;
        QTest::newRow("text named .wav") << "text.wav" << 0;
        QTest::newRow("any file, last pair") << "notes.txt" << 4;
    }
    void openFails() {
        QFETCH(QString, file);
        QFETCH(int, filter);
        QVERIFY(ShowPlayer());
        OpenFile(File("short.wav"));
        Click(btNext);
        QTRY_COMPARE(reports_, Reports{nvSuccessful});
        const QStringList lines = StatusLines();

        OpenFile(File(file), filter);
        const QString expected = MediaSystemError(File(file));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(errors_, QStringList{expected});
        QCOMPARE(Caption(dlg_->Label1), File(file));
        QCOMPARE(player_->FileName(), File(file).toStdString());
        QVERIFY(!player_->IsOpen());
        QCOMPARE(EnabledButtons(*player_), QString());
        // The handler ended before asking for a report.
        QVERIFY(!player_->Notify());
        Settle();
        QCOMPARE(reports_, Reports{nvSuccessful});
        QCOMPARE(StatusLines().mid(1), lines.mid(1));
        QCOMPARE(dlg_->OpenDialog1->FilterIndex(), filter ? filter : 1);
        QVERIFY(dlg_->Visible());

        OpenFile(File("short.wav"), 1);
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(EnabledButtons(*player_), QString("Play Next Prev"));
        Click(btPlay);
        QTRY_COMPARE_WITH_TIMEOUT(reports_, (Reports{nvSuccessful, nvSuccessful}), 3000);
    }
};

BOOK_TEST_MAIN(TestMusicPlayer)
#include "test_music_player.moc"
