result = text.split(" ").length;
