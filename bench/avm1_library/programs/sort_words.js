words.sort();
result = words[0] + " " + words[19999];
