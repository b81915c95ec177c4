context-menu-exit-fullscreen = Ieși din ecran complet
context-menu-smooth-motion = Mișcare fluidă
context-menu-auto-scale = Rezoluție mai mică la încetinire
context-menu-auto-scale-help = Când jocul nu ține pasul, este desenat la o rezoluție mai mică până își revine.
context-menu-softer-edges = Margini mai fine (mai rapid)
context-menu-softer-edges-help = Netezește marginile cu mai puține eșantioane, ca jocul să fie desenat mai repede. Marginile arată puțin mai aspre.
context-menu-report = Raportează o problemă
