dialog-ok = U redu
dialog-cancel = Otkaži
dialog-show-all-files = Prikaži sve datoteke
