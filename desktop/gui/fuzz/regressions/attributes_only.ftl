msg =
    .title = Attr
    .other = { $n } more

# c
## group
