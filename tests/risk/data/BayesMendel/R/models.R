# Each model checks what it is given as the real models would refuse it, then answers with fixed
# probabilities. The result is an S4 object, so that printing it shows its slots one by one.
setClass("BayesMendel",
         representation(probs = "data.frame", predictions = "data.frame", counselee.id = "numeric"))

checkFamily <- function(family, counselee.id, columns, relation = TRUE) {
  missing <- setdiff(columns, colnames(family))
  if (length(missing) > 0)
    stop("family lacks the columns ", paste(missing, collapse = ", "))
  if (!identical(as.integer(family$ID), seq_len(nrow(family))))
    stop("family IDs are not the row numbers")
  if (length(counselee.id) != 1 || !(counselee.id %in% family$ID))
    stop("counselee.id ", counselee.id, " is not a row of the family")
  if (relation && family$Relation[counselee.id] != 1)
    stop("the counselee's relation is not 1")
  if (relation && sum(family$Relation == 1) != 1)
    stop("there is not exactly one row of relation 1")
  for (parent in c("FatherID", "MotherID")) {
    bad <- family[[parent]] != 0 & !(family[[parent]] %in% family$ID)
    if (any(bad))
      stop(parent, " names no row in rows ", paste(which(bad), collapse = ", "))
  }
  for (parent in c("FatherID", "MotherID")) {
    if (any(family[[parent]] == family$ID))
      stop(parent, " names the row itself")
  }
}

checkRows <- function(frame, family, name) {
  if (!is.null(frame) && nrow(frame) != nrow(family))
    stop(name, " has ", nrow(frame), " rows, the family ", nrow(family))
}

answer <- function(genes, counselee.id) {
  probs <- data.frame(matrix(c(0.0123, 0.0456, 0.0012)[seq_along(genes)], nrow = 1))
  colnames(probs) <- genes
  predictions <- data.frame(age = c(50, 60), risk = c(0.01, 0.02))
  new("BayesMendel", probs = probs, predictions = predictions, counselee.id = counselee.id)
}

brcapro <- function(family, counselee.id = 1, germline.testing = NULL, marker.testing = NULL,
                    oophorectomy = NULL, allef.type = "nonAJ", ...) {
  checkFamily(family, counselee.id,
              c("ID", "Relation", "Gender", "FatherID", "MotherID", "AffectedBreast",
                "AffectedOvary", "AgeBreast", "AgeOvary", "AgeBreastContralateral"))
  if ("ethnic" %in% colnames(family) && !all(family$ethnic %in% c("AJ", "nonAJ")))
    stop("ethnic holds values other than AJ and nonAJ")
  if (!(allef.type %in% c("AJ", "nonAJ")))
    stop("allef.type is neither AJ nor nonAJ")
  checkRows(germline.testing, family, "germline.testing")
  checkRows(marker.testing, family, "marker.testing")
  checkRows(oophorectomy, family, "oophorectomy")
  if (!is.null(marker.testing) && !identical(colnames(marker.testing), c("ER", "CK14", "CK5.6", "PR", "HER2")))
    stop("marker.testing has the columns ", paste(colnames(marker.testing), collapse = ", "))
  answer(c("Prob.BRCA1", "Prob.BRCA2", "Prob.BRCA1.BRCA2"), counselee.id)
}

MMRpro <- function(family, counselee.id = 1, germline.testing = NULL, marker.testing = NULL, ...) {
  checkFamily(family, counselee.id,
              c("ID", "Relation", "Gender", "FatherID", "MotherID", "AffectedColon",
                "AffectedEndometrium", "AgeColon", "AgeEndometrium"))
  checkRows(germline.testing, family, "germline.testing")
  checkRows(marker.testing, family, "marker.testing")
  answer(c("Prob.MLH1", "Prob.MSH2", "Prob.MSH6"), counselee.id)
}

pancpro <- function(family, counselee.id = 1, ...) {
  checkFamily(family, counselee.id,
              c("ID", "Relation", "Gender", "FatherID", "MotherID", "AffectedPancreas", "AgePancreas"))
  answer(c("Prob.Carrier"), counselee.id)
}

melapro <- function(family, counselee.id = 1, germline.testing = NULL, print = TRUE, ...) {
  checkFamily(family, counselee.id,
              c("ID", "Gender", "FatherID", "MotherID", "AffectedSkin", "AgeSkin"), relation = FALSE)
  checkRows(germline.testing, family, "germline.testing")
  answer(c("Prob.P16"), counselee.id)
}
