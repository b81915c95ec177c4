export-bundle-dialog-title = Fraymark Engine пакетын экспортлау
export-bundle-dialog-bundle-name = Пакет исеме:
export-bundle-dialog-files-select-all = Барысын да сайлау
export-bundle-dialog-export = Экспортлау
export-bundle-dialog-exporting = Экспортлана...
export-bundle-dialog-exporting-failed = Экспортлап булмады.
