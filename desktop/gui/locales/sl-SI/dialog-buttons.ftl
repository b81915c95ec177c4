dialog-ok = V redu
dialog-cancel = Prekliči
dialog-show-all-files = Pokaži vse datoteke
