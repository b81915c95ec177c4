open-url-dialog-title = Avataanko sivusto?
open-url-dialog-message = Elokuva haluaa avata seuraavan sivuston. Haluatko siirtyä sinne?
open-url-dialog-new-window = Se avautuu uuteen ikkunaan. Oletko varma?
open-url-dialog-open = Avaa
