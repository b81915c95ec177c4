network-access-dialog-title = Begäran om nätverksåtkomst
network-access-dialog-message = Den aktuella filmen försöker ansluta till följande värd. Vill du tillåta det?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Tillåt
