# A label ends in an ellipsis ("...") when choosing it asks for more
# information before anything happens ("Open File..."), and has none when it
# acts at once ("Close"). Other languages may follow their own rules.
# A label that is both a menu item and a window title has two ids
# (help-menu-about and about-pennon), so that a language can word them apart.

file-menu = File
file-menu-open-file = Open File...
file-menu-open-directory = Open Folder...
file-menu-open-advanced = Open Advanced...
file-menu-recents = Recents
file-menu-recents-empty = No recent entries
file-menu-preferences = Preferences...
file-menu-export = Export...
file-menu-close = Close
file-menu-reload = Reload
file-menu-exit = Exit

controls-menu = Controls
controls-menu-suspend = Suspend
controls-menu-resume = Resume
controls-menu-step-once = Step Once
controls-menu-volume = Volume controls

help-menu = Help
help-menu-report-a-bug = Report a Bug...
help-menu-about = About The Fraymark Engine

bookmarks-menu = Bookmarks
bookmarks-menu-add = Add...
bookmarks-menu-manage = Manage Bookmarks...

debug-menu = Debug Tools
debug-menu-open-stage = View Stage Info
debug-menu-open-root-movie-clip = View Root MovieClip
debug-menu-open-movie = View Movie
debug-menu-open-movie-list = Show Known Movies
debug-menu-open-domain-list = Show Domains
debug-menu-search-display-objects = Search Display Objects...
debug-menu-show-redraw-regions = Show Redraw Regions
debug-menu-partial-redraws = Draw Only What Changed

view-menu = View
view-menu-fullscreen = Full Screen

# The label of the main movie's tab.
movie-tabs-main = Game
