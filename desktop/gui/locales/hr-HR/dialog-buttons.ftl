dialog-ok = U redu
dialog-cancel = Odustani
dialog-show-all-files = Prikaži sve datoteke
