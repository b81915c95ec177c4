filesystem-access-dialog-title = Prośba o dostęp do plików
filesystem-access-dialog-message = Bieżący film próbuje odczytać następujący plik. Czy zezwolić?
filesystem-access-dialog-allow-remember-message = Nie pytaj ponownie o pliki z następującego folderu do końca tej sesji:
filesystem-access-dialog-allow-remember = Zezwól i zapamiętaj
filesystem-access-dialog-allow = Zezwól
