context-menu-exit-fullscreen = יציאה ממסך מלא
context-menu-smooth-motion = תנועה חלקה
context-menu-auto-scale = הורדת רזולוציה כשהמשחק איטי
context-menu-auto-scale-help = כשהמשחק לא מצליח לעמוד בקצב, הוא יצויר ברזולוציה נמוכה יותר עד שיצליח.
context-menu-softer-edges = קצוות רכים יותר (מהיר יותר)
context-menu-softer-edges-help = מחליק קצוות עם פחות דגימות כדי שהמשחק יצויר מהר יותר. הקצוות ייראו מעט מחוספסים יותר.
context-menu-report = דיווח על בעיה
