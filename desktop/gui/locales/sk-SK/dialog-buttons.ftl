dialog-ok = OK
dialog-cancel = Zrušiť
dialog-show-all-files = Zobraziť všetky súbory
