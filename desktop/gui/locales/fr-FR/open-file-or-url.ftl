open-dialog = Ouvrir un fichier ou une URL
open-dialog-path = Fichier ou URL
open-dialog-add-parameter = Ajouter
open-dialog-remove-parameter = Supprimer
open-dialog-remove-parameters = Tout supprimer
