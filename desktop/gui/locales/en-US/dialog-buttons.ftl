dialog-ok = OK
dialog-cancel = Cancel
dialog-show-all-files = Show All Files
