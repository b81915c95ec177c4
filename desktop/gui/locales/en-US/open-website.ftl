open-url-dialog-title = Open Website?
open-url-dialog-message = The movie wants to open the following website, do you want to go there?
open-url-dialog-new-window = This will open in a new window, are you sure?
open-url-dialog-open = Open
