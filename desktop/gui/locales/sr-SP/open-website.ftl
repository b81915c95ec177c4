open-url-dialog-title = Отворити веб-сајт?
open-url-dialog-message = Филм жели да отвори следећи веб-сајт. Желите ли да одете тамо?
open-url-dialog-new-window = Отвориће се у новом прозору. Да ли сте сигурни?
open-url-dialog-open = Отвори
