filesystem-access-dialog-title = Žiadosť o prístup k súborom
filesystem-access-dialog-message = Aktuálny film sa pokúša čítať nasledujúci súbor. Chcete to povoliť?
filesystem-access-dialog-allow-remember-message = Do konca tejto relácie sa už nepýtať na súbory z nasledujúceho priečinka:
filesystem-access-dialog-allow-remember = Povoliť a zapamätať
filesystem-access-dialog-allow = Povoliť
