# Not translated yet: these texts come from US English.
