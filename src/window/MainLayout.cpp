// The main window's controls, menus and components, top to bottom: toolbar,
// tabs with the eight lists, log pane, status bar.
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

#include "platform/Tray.h"
#include "window/Main.h"

namespace bw {

namespace {

// Captions and hints are UTF-8 literals, many of them Japanese, so they go through here; Name
// below is for plain ASCII such as object names and icon paths.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Latin-1 and UTF-8 agree on ASCII alone: a Japanese caption passed here by mistake would come out
// as garbled characters, so captions belong to U.
QString Name(const char* ascii) { return QString::fromLatin1(ascii); }

// A theme picture where the desktop has one, else our own.
QIcon ThemeIcon(const char* themeName, const char* ownFile) {
  // The fallback is built from the resource path, so "refresh.svg" becomes ":/icons/refresh.svg",
  // and fromTheme returns it when the desktop's theme has no icon of that name.
  return QIcon::fromTheme(Name(themeName), QIcon(Name(":/icons/") + Name(ownFile)));
}

// Tabs 90 pixels wide, as the window was laid out. The desktop style keeps
// wide margins beside a tab's caption that would cut "ウォッチリスト" at that
// width, so these tabs keep narrow ones; a caption that still needs more gets
// what it needs.
class TTabStyle final : public QProxyStyle {
public:
  // The one metric answered here is the extra width a tab gets beside its caption and icon. Any
  // other metric must go on to the base class, or the tabs would lose the desktop's look.
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return 8;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Holds the two halves of the tab width together: the narrow margin from TTabStyle and the 90
// pixel floor in tabSizeHint.
class TTabBar final : public QTabBar {
public:
  explicit TTabBar(QWidget* parent) : QTabBar(parent) {
    // setStyle does not take ownership, and a tab bar must not outlive its style, so one style is
    // allocated on first use and never deleted. Made without a base style, it hands what it does
    // not answer to the desktop's style.
    static TTabStyle* const style = new TTabStyle;  // shared by the run's tab bars
    setStyle(style);
    // Without this Qt may shorten a caption with dots when the tabs run out of room.
    setElideMode(Qt::ElideNone);
  }

protected:
  // The style's hint is raised to 90 where it is smaller: a caption needing 74 pixels gets a tab
  // of 90, one needing 112 keeps 112. The height stays as the style gave it.
  QSize tabSizeHint(int index) const override {
    QSize size = QTabBar::tabSizeHint(index);
    size.setWidth(std::max(90, size.width()));
    return size;
  }
};

// QTabWidget::setTabBar is protected, so putting in a tab bar of our own takes a subclass. It has
// to happen before the first tab is added, which the constructor guarantees.
class TPageControl final : public QTabWidget {
public:
  explicit TPageControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new TTabBar(this)); }
};

// Makes a flat, read-only table out of a tree view. The parent owns it; it has no model yet, since
// SetupColumns attaches the engine's models later, and the caller still has to put it in a layout.
QTreeView* MakeListView(QWidget* parent, const char* name, bool multiSelect) {
  auto* view = new QTreeView(parent);
  view->setObjectName(Name(name));
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // SelectedRow and SelectedRows ask the selection model for selectedRows(), which counts a row
  // only when all its columns are selected. Selecting by cell would leave them with nothing to
  // report.
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
  // Sorting is the lists' own (by header click), not the view's.
  view->setSortingEnabled(false);
  // This has to follow setSortingEnabled(false), which also switches off clickable headings and
  // the sort arrow. Without clickable sections the header sends no sectionClicked, and
  // ListView7ColumnClick would not run.
  view->header()->setSectionsClickable(true);
  // The arrow shows the list's own sort; none until a heading is clicked.
  view->header()->setSortIndicatorShown(true);
  // Section -1 stands for no column. The indicator stays switched on even so, which lets the
  // header's size hints, used by FontWidth in Lists.cpp, leave room for the arrow.
  view->header()->setSortIndicator(-1, Qt::AscendingOrder);
  view->header()->setStretchLastSection(false);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  return view;
}

// Adds one tab at the end, so the order of the calls decides the tab numbers. The sheet gets an
// empty vertical layout, which the search bar and the lists are added to later.
QWidget* MakeSheet(QTabWidget* tabs, const char* name, const char* caption) {
  auto* sheet = new QWidget(tabs);
  sheet->setObjectName(Name(name));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs->addTab(sheet, U(caption));
  return sheet;
}

// Hints go to status panel 0 while a menu item is under the pointer.
void HookHints(QWidget& form, QLabel* panel, QMenu* menu) {
  // An item without a hint has an empty status tip, so moving onto it wipes the previous item's
  // hint. The panel pointer is copied here, so the status bar must exist before any menu is
  // hooked.
  QObject::connect(menu, &QMenu::hovered, &form,
                   [panel](QAction* action) { panel->setText(action->statusTip()); });
  // While a menu is open SetStatusPanel leaves panel 0 alone, so the hint is not overwritten.
  // Clearing it on hide keeps a stale hint from standing there until the engine next writes to the
  // panel.
  QObject::connect(menu, &QMenu::aboutToHide, &form, [panel] { panel->clear(); });
}

// A menu item; `handler` is a member of the form, a call into an operation
// object, or nullptr for an item without one.
template <typename Handler>
QAction* AddItem(TMainForm& form, QMenu* menu, const char* name, const char* caption,
                 const char* hint, Handler handler) {
  // The menu owns the action, and items appear in the order they are added. An ampersand in the
  // caption marks the keyboard mnemonic.
  QAction* action = menu->addAction(U(caption));
  action->setObjectName(Name(name));
  if (hint) action->setStatusTip(U(hint));
  // A literal nullptr makes Handler std::nullptr_t, which connect would not accept, so the call is
  // dropped at compile time. A null pointer of a member function type is not caught by this test.
  if constexpr (!std::is_null_pointer_v<Handler>)
    QObject::connect(action, &QAction::triggered, &form, handler);
  return action;
}

}  // namespace

// Runs first in the constructor, before FormCreate, which already needs the tray, the list views
// and the log. The engine is constructed earlier still, so handlers can refer to it.
void TMainForm::CreateControls() {
  setObjectName(QStringLiteral("TMainForm"));
  // The same title ShowSignedIn sets for an empty login, so the window reads as signed out until
  // the engine says otherwise.
  setWindowTitle(U("Bidwarden(ゲスト)"));
  // The Windows design font is not here; this one has the same glyphs.
  QFont font(U("Noto Sans CJK JP"));
  // A size in pixels, not points, keeps the text in proportion to the fixed pixel sizes of the
  // buttons, search bar, log and panels, whatever the screen's resolution.
  font.setPixelSize(12);
  setFont(font);
  setAttribute(Qt::WA_WindowPropagation);  // menus and dialogs take the font too
  resize(733, 506);

  // ICON1 must be loaded before CreateTray, which hands it to the tray. ShowTrayPicture later
  // swaps among the three.
  ICON1 = QIcon(QStringLiteral(":/icons/icon1.svg"));
  ICON3 = QIcon(QStringLiteral(":/icons/icon3.svg"));
  ICON4 = QIcon(QStringLiteral(":/icons/icon4.svg"));
  setWindowIcon(ICON1);

  // The order matters: the menus copy the pointer to status panel 0, so CreateStatusBar comes
  // before them, and CreateItemMenus attaches its menus to lists that CreatePages has made. Moved
  // earlier, either would work with null pointers.
  CreateToolBar();
  CreatePages();
  CreateStatusBar();
  CreateMainMenu();
  CreateItemMenus();
  CreateTray();
}

// The tool bar: refresh, stop, reservation, help.
void TMainForm::CreateToolBar() {
  // The tool bar, the main menu and the tray menu each bind this same engine call, so a full
  // refresh takes one path wherever it is started.
  const auto refreshAll = [this] { engine.Refresh().btnRefreshClick(); };
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  // PreventContextMenu, unlike NoContextMenu, does not pass the right click to the parent.
  // Otherwise the main window would open its own menu, where the user could hide the tool bar.
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBar1->setIconSize(QSize(16, 16));
  addToolBar(Qt::TopToolBarArea, ToolBar1);
  // The handler is a template parameter so that both a lambda and a member function of the form
  // can be given. Buttons stand on the bar in the order of the calls.
  const auto button = [this](const char* name, const char* caption, const char* hint,
                             const QIcon& icon, auto handler) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(Name(name));
    b->setText(U(caption));
    b->setToolTip(U(hint));
    // The tool tip appears at the pointer; the status tip makes Qt send a StatusTip event, which
    // TMainForm::event writes to panel 0.
    b->setStatusTip(U(hint));
    b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // 47 x 35, wider only where a caption would not fit ("　中止　").
    b->setMinimumWidth(47);
    b->setFixedHeight(35);
    connect(b, &QToolButton::clicked, this, handler);
    ToolBar1->addWidget(b);
    return b;
  };
  btnRefresh = button("btnRefresh", "更新", "全ての項目を更新します",
                      ThemeIcon("view-refresh", "refresh.svg"), refreshAll);
  btnStop = button("btnStop", "　中止　", "受信を中止します", ThemeIcon("process-stop", "stop.svg"),
                   &TMainForm::btnStopClick);
  // Nothing is running yet. ShowBusy(true) enables the button, and btnStopClick disables it again
  // as soon as the person has confirmed the stop.
  btnStop->setEnabled(false);
  ToolBar1->addSeparator();
  mnBidReserve = button("mnBidReserve", "予約", "入札予約を行います",
                        ThemeIcon("appointment-new", "reserve.svg"),
                        [this] { engine.Reservations().BidReserveClick(); });
  ToolBar1->addSeparator();
  btnHelp =
      button("btnHelp", "ヘルプ", "ヘルプを表示します", ThemeIcon("help-contents", "help.svg"),
             [this] { engine.Browser().btnHelpClick(); });
}

// The tabs with the eight lists, the search bar of TabSheet6, the log pane.
void TMainForm::CreatePages() {
  // PageControl1 and Log share this widget's column; CreateLogPane fetches it through
  // centralWidget(), so it must be set before that call.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  PageControl1 = new TPageControl(central);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Tab positions must equal list indexes, TabSheet1 at 0 up to TabSheet8 at 7, because
  // ActiveListIndex falls back to the current tab's number. A new or moved tab has to keep this
  // match.
  TabSheet1 = MakeSheet(PageControl1, "TabSheet1", "ウォッチリスト");
  TabSheet2 = MakeSheet(PageControl1, "TabSheet2", "入札");
  TabSheet3 = MakeSheet(PageControl1, "TabSheet3", "出品中");
  TabSheet4 = MakeSheet(PageControl1, "TabSheet4", "落札");
  TabSheet5 = MakeSheet(PageControl1, "TabSheet5", "終了分");
  TabSheet6 = MakeSheet(PageControl1, "TabSheet6", "検索");
  TabSheet7 = MakeSheet(PageControl1, "TabSheet7", "入札予約");
  TabSheet8 = MakeSheet(PageControl1, "TabSheet8", "ウォッチ(終了)");
  // With stretch 1 the tabs take all the height the log leaves. The log is fixed at 65 pixels, so
  // in a central area 400 high the tabs get 335.
  column->addWidget(PageControl1, 1);
  // Comes before CreateListViews because both add to the layout of TabSheet6: what is added first
  // stands on top, so the bar ends up above ListView6.
  CreateSearchBar();
  CreateListViews();
  CreateLogPane(*column);
}

// The search bar above ListView6; its handlers belong to the search.
void TMainForm::CreateSearchBar() {
  auto* searchBar = new QWidget(TabSheet6);
  searchBar->setObjectName(QStringLiteral("SearchBar"));
  searchBar->setFixedHeight(49);
  auto* searchRow = new QHBoxLayout(searchBar);
  searchRow->setContentsMargins(8, 0, 8, 0);
  auto* findLabel = new QLabel(U("タイトル"), searchBar);
  findLabel->setObjectName(QStringLiteral("Label1"));
  Find = new QLineEdit(searchBar);
  Find->setObjectName(QStringLiteral("Find"));
  // Find may be wider than its minimum, while the category box below is held at exactly 100
  // pixels.
  Find->setMinimumWidth(200);
  findLabel->setBuddy(Find);
  CateNo = new QPushButton(U("カテゴリNo."), searchBar);
  CateNo->setObjectName(QStringLiteral("CateNo"));
  Cate = new QLineEdit(searchBar);
  Cate->setObjectName(QStringLiteral("Cate"));
  Cate->setFixedWidth(100);
  btnFind = new QPushButton(U("検索"), searchBar);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  NextPage = new QPushButton(U("次のページ"), searchBar);
  NextPage->setObjectName(QStringLiteral("NextPage"));
  NextPage->setVisible(false);
  searchRow->addWidget(findLabel);
  searchRow->addWidget(Find);
  searchRow->addWidget(CateNo);
  searchRow->addWidget(Cate);
  searchRow->addWidget(btnFind);
  searchRow->addWidget(NextPage);
  // The empty stretch takes the spare width, which keeps the boxes and buttons together at the
  // left when the window is widened.
  searchRow->addStretch(1);
  TabSheet6->layout()->addWidget(searchBar);
  // eventFilter puts the focus in Find and then lets the event go on. A show event also arrives
  // when the whole window is shown again with this tab in front, for instance from the tray, so
  // Find gets the focus then too.
  TabSheet6->installEventFilter(this);  // its show event is TabSheet6Show
  // The button starts both hidden and disabled, so showing it is not enough: it must be enabled as
  // well before it sends a click.
  NextPage->setEnabled(false);
  // Outside a QDialog a default button does not answer Enter pressed in another control, so the
  // returnPressed connections below are what makes Enter work in the boxes.
  btnFind->setDefault(true);
  // No text is passed along: SearchWords and SearchCategory hand the engine the content of the two
  // boxes when it asks.
  connect(btnFind, &QPushButton::clicked, this, [this] { engine.Search().btnFindClick(); });
  // Enter in either box searches, as the tab's default button does.
  connect(Find, &QLineEdit::returnPressed, this, [this] { engine.Search().btnFindClick(); });
  connect(Cate, &QLineEdit::returnPressed, this, [this] { engine.Search().btnFindClick(); });
  connect(CateNo, &QPushButton::clicked, this, [this] { CateNoClick(); });
  connect(NextPage, &QPushButton::clicked, this, [this] { engine.Search().NextPageClick(); });
}

// One list view on each tab, in list order.
void TMainForm::CreateListViews() {
  // All eight must exist before the loop below, since ListViewByIndex returns these members and
  // would give it null pointers.
  ListView1 = MakeListView(TabSheet1, "ListView1", false);
  ListView2 = MakeListView(TabSheet2, "ListView2", false);
  ListView3 = MakeListView(TabSheet3, "ListView3", false);
  ListView4 = MakeListView(TabSheet4, "ListView4", false);
  ListView5 = MakeListView(TabSheet5, "ListView5", false);
  ListView6 = MakeListView(TabSheet6, "ListView6", false);
  // The one list that allows several rows at once. On the others SelectedRows returns one row at
  // most.
  ListView7 = MakeListView(TabSheet7, "ListView7", true);
  ListView8 = MakeListView(TabSheet8, "ListView8", false);
  const std::array<QWidget*, 8> sheets{TabSheet1, TabSheet2, TabSheet3, TabSheet4,
                                       TabSheet5, TabSheet6, TabSheet7, TabSheet8};
  // The array above and ListViewByIndex must agree index by index: i = 5 puts ListView6 on
  // TabSheet6, under the search bar. The array holds eight sheets, so ListIndex::Count may not
  // exceed that.
  for (int i = 0; i < ListIndex::Count; ++i)
    sheets[static_cast<size_t>(i)]->layout()->addWidget(ListViewByIndex(i));
  // Connected after the tabs are in place: adding the first one moves the current index from -1 to
  // 0 and sends currentChanged, which would run PageControl1Change on a half-built window.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

void TMainForm::CreateLogPane(QVBoxLayout& column) {
  Log = new QPlainTextEdit(centralWidget());
  Log->setObjectName(QStringLiteral("Log"));
  Log->setFixedHeight(65);
  // A bar that came and went would change the text width, and with it the line wrapping, once the
  // log outgrew its 65 pixels.
  Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Every appended line would also stay in the undo history, growing the
  // pane's memory by half again for the whole run, and Ctrl+Z would take
  // the program's own lines back out of the log.
  Log->setUndoRedoEnabled(false);
  column.addWidget(Log);
}

// Four panels: hints, the operation, the transfer, the clock.
void TMainForm::CreateStatusBar() {
  // The first call to statusBar() creates the bar, and the window owns it.
  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  constexpr std::array<int, 4> widths{300, 200, 100, 50};
  // Panels 0 to 2 get fixed widths of 300, 200 and 100 with stretch 0. At i = 3 the test i + 1 < 4
  // fails, so the clock's panel gets a minimum of 50 and stretch 1. StatusPanels has four places,
  // so widths may not grow without it.
  for (size_t i = 0; i < widths.size(); ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setTextFormat(Qt::PlainText);  // panels may quote a page
    panel->setObjectName(QStringLiteral("Panel") + QString::number(i));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);  // where one panel ends
    // The last panel reaches the right edge; the others keep their width.
    if (i + 1 < widths.size())
      panel->setFixedWidth(widths[i]);
    else
      panel->setMinimumWidth(widths[i]);
    StatusBar1->addWidget(panel, i + 1 < widths.size() ? 0 : 1);
    StatusPanels[i] = panel;
  }
  // A long run's progress, beside the panels; their texts stay as they are.
  ProgressBar1 = new QProgressBar(StatusBar1);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // %v is the value and %m the maximum, so ShowProgress(3, 20) reads "3 / 20".
  ProgressBar1->setFormat(QStringLiteral("%v / %m"));
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setFixedWidth(120);
  // Hidden before it is added, because the status bar shows a new widget unless it was hidden
  // explicitly. ShowProgress brings it out for a total above zero.
  ProgressBar1->hide();
  StatusBar1->addPermanentWidget(ProgressBar1);
}

// The main menu.
void TMainForm::CreateMainMenu() {
  const auto refreshAll = [this] { engine.Refresh().btnRefreshClick(); };
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  File1 = menuBar()->addMenu(U("ファイル(&F)"));
  File1->setObjectName(QStringLiteral("File1"));
  HookHints(*this, StatusPanels[0], File1);
  // File1Click sets Login and Logout from the session just before the menu opens, so nothing has
  // to update them when the sign-in state changes.
  connect(File1, &QMenu::aboutToShow, this, &TMainForm::File1Click);
  Login = AddItem(*this, File1, "Login", "ログイン", "Yahoo!オークションにログインします",
                  [this] { engine.SignIn().LoginClick(); });
  Logout = AddItem(*this, File1, "Logout", "ログアウト", "Yahoo!オークションからログアウトします",
                   [this] { engine.SignIn().LogoutClick(); });
  File1->addSeparator();
  mnRefresh = AddItem(*this, File1, "mnRefresh", "更新(&R)", "全ての項目を更新します", refreshAll);
  // Shares btnStopClick with the tool bar, so the menu asks the same question before stopping
  // anything.
  mnStop =
      AddItem(*this, File1, "mnStop", "中止(&C)", "受信を中止します", &TMainForm::btnStopClick);
  File1->addSeparator();
  Export = AddItem(*this, File1, "Export", "ファイルに出力", "リストをファイルに出力します",
                   &TMainForm::ExportClick);
  File1->addSeparator();
  // The handler calls close(), which leads through closeEvent to FormCloseQuery, so a running
  // transfer still brings up the question.
  Exit1 = AddItem(*this, File1, "Exit1", "終了(&X)", "アプリケーションを終了します",
                  &TMainForm::Exit1Click);

  Show1 = menuBar()->addMenu(U("表示(&V)"));
  Show1->setObjectName(QStringLiteral("Show1"));
  HookHints(*this, StatusPanels[0], Show1);
  connect(Show1, &QMenu::aboutToShow, this, &TMainForm::Show1Click);
  Total =
      AddItem(*this, Show1, "Total", "リスト上の合計金額の表示", nullptr, &TMainForm::TotalClick);
  ListClear =
      AddItem(*this, Show1, "ListClear", "全てのリストを削除", nullptr, &TMainForm::ListClearClick);
  Show1->addSeparator();
  LogDisp = AddItem(*this, Show1, "LogDisp", "ログの表示", nullptr, &TMainForm::LogDispClick);
  LogDisp->setCheckable(true);
  // Qt flips the check mark on a click, and LogDispClick then sets it from the stored setting.
  // setChecked sends no triggered signal, so this does not loop. FormCreate clears the mark when
  // the settings say the log is hidden.
  LogDisp->setChecked(true);
  Show1->addSeparator();
  NewList = AddItem(*this, Show1, "NewList", "最新の状態にする", nullptr,
                    [this] { engine.Refresh().NewListClick(); });
  // The shortcut belongs to the action, so F5 does nothing while ShowBusy keeps NewList disabled.
  NewList->setShortcut(QKeySequence(Qt::Key_F5));

  S1 = menuBar()->addMenu(U("設定(&S)"));
  S1->setObjectName(QStringLiteral("S1"));
  HookHints(*this, StatusPanels[0], S1);
  O1 = AddItem(*this, S1, "O1", "オプション(&O)", "オプションの設定をします", &TMainForm::O1Click);

  Lump = menuBar()->addMenu(U("一括(&L)"));
  Lump->setObjectName(QStringLiteral("Lump"));
  HookHints(*this, StatusPanels[0], Lump);
  connect(Lump, &QMenu::aboutToShow, this, &TMainForm::LumpClick);
  LumpValue = AddItem(*this, Lump, "LumpValue", "評価取得(&V)", nullptr,
                      [this] { engine.Ratings().LumpValueClick(); });
  ClosedDelete = AddItem(*this, Lump, "ClosedDelete", "終了したオークションを削除(&C)", nullptr,
                         [this] { engine.WatchEdit().ClosedDeleteClick(); });
  LumpAdd = AddItem(*this, Lump, "LumpAdd", "ウォッチリストに追加(&A)", nullptr, nullptr);
  LumpAdd->setEnabled(false);
  LumpDelete = AddItem(*this, Lump, "LumpDelete", "削除(&D)", nullptr, nullptr);
  LumpDelete->setEnabled(false);

  Help1 = menuBar()->addMenu(U("ヘルプ(&H)"));
  Help1->setObjectName(QStringLiteral("Help1"));
  HookHints(*this, StatusPanels[0], Help1);
  Contents1 = AddItem(*this, Help1, "Contents1", "目次(&C)", "ヘルプを表示します",
                      [this] { engine.Browser().btnHelpClick(); });
  About1 = AddItem(*this, Help1, "About1", "バージョン情報(&A)...", "バージョン情報を表示します",
                   &TMainForm::About1Click);
}

// The item menu of the lists, the reservations' menu, and which widget carries which.
void TMainForm::CreateItemMenus() {
  // One menu serves all lists but the reservations. Its items carry neither list nor row;
  // ActiveListIndex and SelectedRow are there to tell the engine what is in front and chosen.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  HookHints(*this, StatusPanels[0], PopupMenu1);
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainForm::PopupMenu1Popup);
  Info = AddItem(*this, PopupMenu1, "Info", "商品の情報", "商品の情報をブラウザで表示します",
                 [this] { engine.Browser().InfoClick(); });
  Hist = AddItem(*this, PopupMenu1, "Hist", "入札履歴", "入札履歴をブラウザで表示します",
                 [this] { engine.Browser().HistClick(); });
  QandA = AddItem(*this, PopupMenu1, "QandA", "Ｑ＆Ａ", "Ｑ＆Ａをブラウザで表示します",
                  [this] { engine.Browser().QandAClick(); });
  CountDown = AddItem(*this, PopupMenu1, "CountDown", "詳細な残り時間",
                      "詳細な残り時間をブラウザで表示します",
                      [this] { engine.Browser().CountDownClick(); });
  PopupMenu1->addSeparator();
  UserInfo = AddItem(*this, PopupMenu1, "UserInfo", "出品/入札者の情報",
                     "出品/入札者の情報をブラウザで表示します",
                     [this] { engine.Browser().UserInfoClick(); });
  Rating = AddItem(*this, PopupMenu1, "Rating", "出品/入札者の評価",
                   "出品/入札者の評価をブラウザで表示します",
                   [this] { engine.Browser().RatingClick(); });
  PopupMenu1->addSeparator();
  BidNow = AddItem(*this, PopupMenu1, "BidNow", "今すぐ入札する", "入札を行います",
                   [this] { engine.Bidding().BidNowClick(); });
  BidReserve = AddItem(*this, PopupMenu1, "BidReserve", "入札予約", "入札予約を行います",
                       [this] { engine.Reservations().BidReserveClick(); });
  Remember = AddItem(*this, PopupMenu1, "Remember", "ウォッチリストに追加",
                     "ウォッチリストに追加します", [this] { engine.WatchEdit().RememberClick(); });
  PopupMenu1->addSeparator();
  ValueGet = AddItem(*this, PopupMenu1, "ValueGet", "評価を取得", "評価を取得する",
                     [this] { engine.Ratings().ValueGetClick(); });
  GoValue = AddItem(*this, PopupMenu1, "GoValue", "評価を行う", "出品者を評価する",
                    [this] { engine.Ratings().GoValueClick(); });
  PopupMenu1->addSeparator();
  DetailNew = AddItem(*this, PopupMenu1, "DetailNew", "詳細を更新する", "詳細を更新します",
                      [this] { engine.Refresh().DetailNewClick(); });
  MailTo = AddItem(*this, PopupMenu1, "MailTo", "メールする", "この情報をメールします",
                   [this] { engine.Mail().MailToClick(); });
  PopupMenu1->addSeparator();
  Forget = AddItem(*this, PopupMenu1, "Forget", "削除(&D)", nullptr,
                   [this] { engine.WatchEdit().ForgetClick(); });

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  HookHints(*this, StatusPanels[0], PopupMenu2);
  BidCancel = AddItem(*this, PopupMenu2, "BidCancel", "予約の取消", "予約を取り消します",
                      [this] { engine.Reservations().BidCancelClick(); });
  BidCancel->setShortcut(QKeySequence(Qt::Key_Delete));
  // Del works wherever the reservation list has the focus, menu open or not.
  BidCancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // A widget shortcut works only through widgets that carry the action, so being in the menu is
  // not enough. The narrow scope also keeps Del in the search boxes or another list from
  // cancelling a reservation.
  ListView7->addAction(BidCancel);
  PopupMenu2->addSeparator();
  BidChange = AddItem(*this, PopupMenu2, "BidChange", "予約の変更", nullptr,
                      [this] { engine.Reservations().BidChangeClick(); });

  // Which menu each list and tab carries; TabSheet8 itself has none.
  const auto carry = [this](QWidget* widget, QMenu* menu, QWidget* mapFrom) {
    // With this policy Qt opens no menu itself but sends customContextMenuRequested, which the
    // connection below answers.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, menu,
            [menu, mapFrom](const QPoint& pos) { menu->popup(mapFrom->mapToGlobal(pos)); });
  };
  for (int i = 0; i < ListIndex::Count; ++i) {
    QTreeView* view = ListViewByIndex(i);
    const bool reservations = i == ListIndex::Reservations;
    QMenu* menu = reservations ? PopupMenu2 : PopupMenu1;
    // A scroll area reports the click in viewport coordinates, so the viewport must do the
    // mapping. With the view itself and a header 24 pixels high, the menu would open 24 pixels too
    // high.
    carry(view, menu, view->viewport());
    // Double-clicking does the same as the Info item; the reservation list has no double-click
    // action here.
    if (!reservations)
      connect(view, &QTreeView::doubleClicked, this, [this] { engine.Browser().InfoClick(); });
    // The view is captured because one handler serves the headings of all eight lists, despite its
    // name, and has to know which one was clicked.
    connect(view->header(), &QHeaderView::sectionClicked, this,
            [this, view](int section) { ListView7ColumnClick(view, section); });
    // This holds because MakeListView was given the sheet as parent and the sheet's layout left it
    // so.
    QWidget* sheet = view->parentWidget();  // its tab sheet
    // The sheet's menu answers right clicks that its children pass up, such as one on the free
    // space of the search bar. Here the sheet maps its own coordinates.
    if (i != ListIndex::ClosedWatch) carry(sheet, menu, sheet);
  }
}

// The tray icon and its menu.
void TMainForm::CreateTray() {
  const auto refreshAll = [this] { engine.Refresh().btnRefreshClick(); };
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  HookHints(*this, StatusPanels[0], PopupMenu3);
  Show = AddItem(*this, PopupMenu3, "Show", "表示", "画面を表示します", &TMainForm::ShowClick);
  PopupMenu3->addSeparator();
  Refresh2 =
      AddItem(*this, PopupMenu3, "Refresh2", "全てを更新", "全ての項目を更新します", refreshAll);
  PopupMenu3->addSeparator();
  // close() sends a close event to a hidden window too, so leaving from the tray takes the same
  // path as Exit1, question included.
  Exit2 = AddItem(*this, PopupMenu3, "Exit2", "終了(&X)", "アプリケーションを終了します",
                  &TMainForm::Exit1Click);
  // The menu is built first because the tray takes it here. FormCreate calls Add on the tray
  // afterwards.
  Tray = new TTray(ICON1, QStringLiteral("Bidwarden"), PopupMenu3, this);
  Tray->setObjectName(QStringLiteral("TrayIcon"));
  // TrayCallback decides by the reason: a single click on the icon restores a hidden or minimized
  // window and otherwise brings it forward.
  connect(Tray, &TTray::Activated, this, &TMainForm::TrayCallback);
}

}  // namespace bw
