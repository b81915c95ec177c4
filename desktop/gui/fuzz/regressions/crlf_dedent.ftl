x = a
  b


   c  
