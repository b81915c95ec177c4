filesystem-access-dialog-title = Richiesta di accesso ai file
filesystem-access-dialog-message = Il filmato corrente sta cercando di leggere il file seguente. Vuoi consentirlo?
filesystem-access-dialog-allow-remember-message = Non chiedere più per i file della cartella seguente fino al termine di questa sessione:
filesystem-access-dialog-allow-remember = Consenti e ricorda
filesystem-access-dialog-allow = Consenti
