filesystem-access-dialog-title = Dosya sistemi erişimi isteniyor
filesystem-access-dialog-message = Geçerli film aşağıdaki dosyayı okumaya çalışıyor. İzin vermek istiyor musunuz?
filesystem-access-dialog-allow-remember-message = Bu oturum boyunca aşağıdaki klasördeki dosyalar için bir daha sorma:
filesystem-access-dialog-allow-remember = İzin ver ve hatırla
filesystem-access-dialog-allow = İzin ver
