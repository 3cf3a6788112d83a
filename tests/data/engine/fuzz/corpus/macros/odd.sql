select a && b, &, &&x // &c
/* &d */