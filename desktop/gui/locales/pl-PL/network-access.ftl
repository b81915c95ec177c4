network-access-dialog-title = Prośba o dostęp do sieci
network-access-dialog-message = Bieżący film próbuje połączyć się z następującym hostem. Czy zezwolić?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Zezwól
