result = textWords.join(" ").length;
