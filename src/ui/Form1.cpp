/*
 * Builds the program's one window: a fixed size, a bold 9-point font and a light palette, then the
 * file list view, which it hands to createForm1Controls, and on top of those controls the option
 * handlers, pointer feedback, join controls and join command. connectCommands ties each push
 * button and the list's drops to its command. runFormLoad comes last, once every handler it uses
 * exists. Closing the window first stops any join, then runs the close action, which ends the
 * process unless it has been replaced.
 */
#include "ui/Form1.h"

#include "app/HelpCommand.h"
#include "app/ListEditing.h"
#include "app/SampleFiles.h"
#include "join/StartJoiningCommand.h"
#include "platform/ProcessExit.h"
#include "scan/AddAllCommand.h"
#include "scan/AddFilesCommand.h"
#include "scan/DropFiles.h"
#include "ui/FileListView.h"
#include "ui/FormLoad.h"
#include "ui/OptionHandlers.h"
#include "ui/PointerFeedback.h"
#include "ui/WindowJoinControls.h"
#include "ui/WindowPalette.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 536;
constexpr int kClientHeight = 600;

// Every setting was written when it changed, so nothing is saved on the way out;
// a running join has been stopped and cleared up by then.
void endProgramAtOnce() { endProcessAtOnce(); }

}  // namespace

Form1::Form1(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_pointer(*this),
      m_outputFolder(m_services, [this](const QString& text) { m_controls.text1->setText(text); }),
      m_closeAction(endProgramAtOnce) {
    setFixedSize(kClientWidth, kClientHeight);
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    setFont(font);
    setPalette(lightWindowPalette());
    setAutoFillBackground(true);

    // The view starts without a parent; createForm1Controls reparents it to the window, which then
    // owns it. Its drag pointer file is drag.ico in the program folder.
    auto* list = new FileListView(m_fileList, m_pointer,
                                  m_services.applicationFolder + QStringLiteral("/drag.ico"));
    m_controls = createForm1Controls(*this, list);
    // These two checks are the defaults of the two option groups, Picture Formation and Join
    // Images As..; runFormLoad may replace them with stored values.
    m_controls.option1->setChecked(true);
    m_controls.option6->setChecked(true);

    // Parented to the window, so Qt deletes it. It must exist before runFormLoad, which restores
    // the options through it.
    m_options = new OptionHandlers(m_services.settings, m_controls, this);
    m_pointerFeedback = new PointerFeedback(
        m_pointer,
        QList<QWidget*>(std::begin(m_controls.pushButtons), std::end(m_controls.pushButtons)),
        {this, m_controls.frame1, m_controls.frame2, m_controls.frame3}, this);
    m_joinControls = std::make_unique<WindowJoinControls>(m_controls, m_fileList, m_pointer);
    // The join command is built over the join controls, so they come first; connectCommands and
    // closeEvent both use it.
    m_startJoining = std::make_unique<StartJoiningCommand>(m_services, *m_joinControls);
    connectCommands();

    runFormLoad(*this, m_services, m_controls, m_fileList, m_pointer, *m_options);
    list->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() = default;

JoinControls& Form1::joinControls() { return *m_joinControls; }

void Form1::addDroppedFiles(const QStringList& paths) {
    dropPaths(paths, m_fileList, m_services.errors);
}

void Form1::setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    // A join under way stops cleanly first: its tool is asked to stop, and what
    // it was writing is removed.
    m_startJoining->stopJoin();
    // This runs only after stopJoin returns; the default action ends the process at once, so the
    // stop must come before it.
    m_closeAction();
}

void Form1::connectCommands() {
    FileListView& list = *m_controls.listView1;
    list.setDropHandler([this](const QStringList& paths) { addDroppedFiles(paths); });
    connect(m_controls.pushButton1, &QPushButton::clicked, this,
            [this] { addFilesCommand(m_services, m_fileList); });
    connect(m_controls.pushButton4, &QPushButton::clicked, this,
            [this] { addAllCommand(m_services, m_fileList, m_pointer); });
    connect(m_controls.pushButton2, &QPushButton::clicked, this, [this] { m_startJoining->run(); });
    // The list is captured by reference. It is a child of the window, and the connection ends with
    // the window, so the reference outlives every click.
    connect(m_controls.pushButton3, &QPushButton::clicked, this,
            [this, &list] { moveUpCommand(m_services.errors, m_fileList, list, m_pointer); });
    connect(m_controls.pushButton5, &QPushButton::clicked, this,
            [this, &list] { moveDownCommand(m_services.errors, m_fileList, list, m_pointer); });
    connect(m_controls.pushButton6, &QPushButton::clicked, this,
            [this] { clearListCommand(m_services.errors, m_fileList, m_pointer); });
    connect(m_controls.pushButton7, &QPushButton::clicked, this,
            [this] { loadSamplesCommand(m_services, m_fileList); });
    connect(m_controls.pushButton8, &QPushButton::clicked, this,
            [this] { helpCommand(m_services); });
    connect(m_controls.pushButton9, &QPushButton::clicked, this, [this] { m_outputFolder.run(); });
}
