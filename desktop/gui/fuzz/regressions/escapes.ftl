x = \u{ "\uD800\U10FFFF\" }
