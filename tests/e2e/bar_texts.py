"""What the bar shows and says, as the tests, the demo and the benchmarks
look for it: window titles, the tray's tooltip and menu, the engine names
and the messages. One place, so that a changed text is changed once."""

# The application's title: the bar's window and every message box it shows.
BAR_TITLE = "岩舟搜索引擎"
ABOUT_TITLE = "关于岩舟"
# The Windows program's main window: its caption is Form1's own.
FORM1_CAPTION = "岩舟搜索"

TRAY_TOOLTIP = "岩舟搜索(柯原制作)"
# The tray menu's items N1, N2 and N4, in this order. N1 reads MINIMISE
# while the bar is on screen and SHOW_BAR while it is in the tray.
MINIMISE = "最小化"
SHOW_BAR = "显示主窗口"
ABOUT = "关于岩舟"
QUIT = "退出程序"
MENU_IN_TRAY = [SHOW_BAR, ABOUT, QUIT]

# The engine box's items, in order; the first is chosen at start.
ENGINE_NAMES = ["百度", "google", "WiseUut", "新浪", "网易", "搜狐", "中文雅虎", "雅虎全球", "天网搜索", "alexa", "21CN"]

# A logo file the about window cannot open, as its report says (the path).
FILE_NOT_FOUND = 'Cannot open file "{}". No such file or directory.'

# On stderr when an address cannot be opened: the address; the system's reason;
# the address and xdg-open's status.
LAUNCHER_MISSING = "cannot open {}: xdg-open was not found (install xdg-utils)"
LAUNCHER_NOT_STARTED = "cannot start xdg-open: {}"
LAUNCHER_FAILED = "cannot open {}: xdg-open exited with status {}"

# On stderr when the bar cannot keep to one per display, before the reason.
NOT_ONE_BAR = "not kept to one bar per display: "

# The one line of a start with no graphical desktop, before its cause.
NEEDS_DESKTOP = "yanzhou-search: a graphical desktop is needed: "
