"""The bar as the tests, the demo and the benchmarks see it: where it starts,
and the points to click on its parts, in the window's own coordinates (from
app/Unit1.ui and the skin). One place, so that a change to the layout is
made once; its texts are in bar_texts."""

# Where the bar starts, and its size.
LEFT, START_TOP, WIDTH, HEIGHT = 208, 99, 350, 50

# A docked bar slides up 2 pixels a tick while its top is at least 5 - 50
# above the edge it docks at, and rests with 4 rows showing.
RESTING_TOP = -46

# Points on the bar's parts.
LABEL = (60, 7)               # the title label: drags the bar
BACKGROUND = (220, 46)        # the bare skin: drags the bar
ENGINE_TEXT = (30, 30)        # the engine box's text
ENGINE_ARROW = (74, 30)       # the engine box's arrow: opens the list
EDIT1 = (170, 30)             # the query box
SEARCH_BUTTON = (304, 30)     # SkinButton1
MINIMISE_BUTTON = (327, 5)    # SkinButton2
CLOSE_BUTTON = (342, 6)       # SkinButton3
