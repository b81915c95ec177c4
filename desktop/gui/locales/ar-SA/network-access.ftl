network-access-dialog-title = طلب الوصول إلى الشبكة
network-access-dialog-message = يحاول الفيلم الحالي الاتصال بالمضيف التالي. هل تريد السماح بذلك؟
network-access-dialog-port = (المنفذ { $port })
network-access-dialog-allow = السماح
