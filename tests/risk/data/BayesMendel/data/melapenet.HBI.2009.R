melapenet.HBI.2009 <- data.frame(age = 1:3, value = c(0.1, 0.2, 0.3))
