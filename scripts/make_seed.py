#!/usr/bin/env python3
"""Builds data/kaltab_seed.csv, the food table shipped with the program, from the CSV export
of the Swiss food composition database (generic foods, German names).

    scripts/make_seed.py [SOURCE.csv] [-o OUTPUT.csv]

Every food gets a unit and a usual quantity, names are shortened to the 50 characters the
food editor allows, and empty nutrient cells are written as 0. The result is deterministic.
"""

import argparse
import csv
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = os.path.join(HERE, "..", "..", "shared", "data", "foods", "swiss_fcdb_v7.1_generic_de.csv")
DEFAULT_OUTPUT = os.path.join(HERE, "..", "data", "kaltab_seed.csv")

NUTRIENTS = ["kcal", "fat_g", "carbohydrate_g", "protein_g", "vitamin_c_mg", "vitamin_e_mg",
             "potassium_mg", "calcium_mg", "magnesium_mg", "cholesterol_mg"]
HEADER = ["name"] + NUTRIENTS + ["category", "unit", "usual_quantity"]
MAX_NAME = 50

CATEGORIES = {"Obst", "Gemüse", "Fleisch", "Geflügel", "Süsswaren", "Fisch", "Getränke",
              "Milchprodukte", "Getreide", "Sonstige"}
# The source's "Sonstige" is shipped as "Sonstiges", the category that the food browser's
# category button "Sonstiges" searches; the food editor's own list keeps "Sonstige".
SHIPPED_CATEGORY = {"Sonstige": "Sonstiges"}
UNITS = {"Portion", "Glas", "Stück", "EL", "TL", "Bund", "Priese", "Flasche", "Becher", "Liter",
         "Scheibe"}

# ---------------------------------------------------------------------------------------------
# Units and usual quantities

# Drinks measured in litres: (pattern on the source category or the name, litres). First match.
LITRE_RULES = [
    (r"Spirituosen|Eierlikör", 0.02),
    (r"Portwein|Sherry|Wermut", 0.05),
    (r"Sirup unverdünnt", 0.03),
    (r"Espresso|Ristretto", 0.03),
    (r"Kondensmilch|Zitronensaft", 0.01),
    (r"Café crème|Kaffee, schwarz|Cappuccino", 0.15),
    (r"Latte macchiato|Milchkaffee|Energy Drink|Sirup zubereitet", 0.25),
    (r"Apfelwein|gespritzt", 0.2),
    (r"/Wein", 0.1),
    (r"/Bier|Colagetränk|Limonade|Eistee", 0.33),
    (r"Milch|Molke|Fruchtsäfte|Gemüsesäfte|Pflanzliche Getränke|saft\b|nektar\b", 0.2),
]
LITRE_DEFAULT = 0.25

# Foods by name: (pattern, unit, quantity in grams). Searched in the original name, first match.
# Patterns anchored with ^ look at the start of the name (its main word).
NAME_RULES = [
    # Eggs
    (r"^Hühnerei, ganz", "Stück", 60),
    (r"^Hühnereigelb", "Stück", 18),
    (r"^Hühnereiweiss", "Stück", 35),
    # Salt, sugar, spices, small helpers
    (r"^(Kochsalz|Salz)\b", "TL", 5),
    (r"^(Zucker|Traubenzucker)\b", "TL", 5),
    (r"^(Zimt$|Paprika \(Gewürz\)|Rosmarin, getrocknet|Agar Agar|Kaffee löslich)", "TL", 2),
    (r"^(Senf|Worcester|Wasabi|Sardellenpaste|Zitronenschale)", "TL", 5),
    (r"^Bäckerhefe", "Stück", 42),
    (r"^Bierhefe", "EL", 10),
    (r"^(Kakaopulver)", "TL", 5),
    (r"^(Kakaogetränk, gezuckert, Pulver|Schokoladenpulver|Malzgetränk.*Pulver)", "Portion", 15),
    (r"^Honig", "TL", 10),
    (r"^(Agavensirup|Ahornsirup|Birnendicksaft|Melasse)", "EL", 15),
    (r"^(Konfitüre|Haselnuss-Schokolade-Brotaufstrich|Dulce de Leche|Lemon Curd)", "EL", 15),
    # Fats and oils
    (r"^[^ ,]*öl\b", "EL", 10),
    (r"^Erdnussbutter", "EL", 15),
    (r"(?i)^[^ ,]*butter\b", "EL", 10),
    (r"^(Margarine|Schweineschmalz|Kokosfett|Kakaobutter)", "EL", 10),
    # Cream
    (r"^Kaffeerahm", "Portion", 10),
    (r"^(Doppelrahm|Halbrahm|Vollrahm|Rahm \(|Sauerrahm|Saurer Halbrahm)", "EL", 15),
    # Sauces, dressings, spreads
    (r"^(Essig|Balsamicoessig|Sojasauce)\b", "EL", 10),
    (r"^(Ketchup|Mayonnaise|Pestosauce|Hollandaisesauce|Béchamelsauce|Barbecue|Cocktailsauce"
     r"|Tartarsauce|Vinaigrette|Salatsauce|Joghurt-Salatsauce|Essig-Öl-Salatsauce|Tomatenpüree)", "EL", 15),
    (r"^(Bratensauce|Jägersauce|Pilzsauce)", "Portion", 50),
    (r"^(Tomatensauce|Bolognaisesauce)", "Portion", 100),
    (r"^(Hummus|Guacamole|Tzatziki)", "Portion", 50),
    (r"^Kapern", "EL", 10),
    # Yoghurt and fresh dairy
    (r"^Joghurt(?!-)", "Becher", 180),
    (r"^Hüttenkäse", "Becher", 200),
    (r"^Quark, mit Früchten", "Becher", 150),
    (r"^(Quark|Blanc battu)", "Portion", 100),
    (r"^(Magermilchpulver|Vollmilchpulver)", "EL", 10),
    (r"^(Pudding|Schokoladencrème|Griessköpfli)", "Becher", 125),
    # Cheese
    (r"^Mozzarella", "Stück", 125),
    (r"^(Parmesan|Reibkäse)", "EL", 10),
    (r"^Raclettekäse", "Portion", 200),
    (r"^Schmelzkäse, Scheibe", "Scheibe", 20),
    (r"^Schmelzkäse, streichfähig", "Portion", 25),
    (r"^(Frischkäse|Ziegenfrischkäse|Käsealternative|Glarner Schabziger)", "Portion", 30),
    (r"^(Mascarpone|Ziger weiss|Käse in Salzlake)", "Portion", 50),
    (r"^(Brie|Camembert|Weichkäse|Gorgonzola|Roquefort|Blauschimmelkäse|Vacherin Mont|Reblochon"
     r"|Limburger|Tomme|Tête de Moine)", "Portion", 30),
    (r"^(Appenzeller|Emmentaler|Greyerzer|Sbrinz|Tilsiter|St\. Paulin|Freiburger Vacherin"
     r"|Berner Alpkäse|Berner Hobelkäse|Hart- und Halbhartkäse)", "Scheibe", 30),
    # Herbs and small vegetables
    (r"^(Basilikum|Petersilie|Schnittlauch|Pfefferminze|Rosmarin|Salbei|Thymian|Brunnenkresse)\b", "Bund", 20),
    (r"^Knoblauch", "Stück", 4),
    (r"^Ingwer", "Stück", 10),
    (r"^Schalotte", "Stück", 25),
    (r"^Zwiebel, roh", "Stück", 80),
    (r"^Tomate, roh", "Stück", 100),
    (r"^Peperoni, (grün|rot), roh", "Stück", 150),
    (r"^Avocado", "Stück", 150),
    (r"^Alge, Nori", "Stück", 3),
    (r"^Olive\b", "Portion", 30),
    (r"^(Gurke, in Essig|Silberzwiebel|Maiskölbchen)", "Portion", 30),
    (r"^Tomate, getrocknet", "Portion", 20),
    (r"^(Blattsalat|Kopfsalat|Eisbergsalat|Nüsslisalat|Rucola|Lattich|Endivie|Zuckerhutsalat"
     r"|Cicorino|Radieschen|Sojasprossen)", "Portion", 60),
    (r"^(Kartoffelflocken)", "Portion", 40),
    (r"^(Kartoffel|Instant-Kartoffelstock|Süsskartoffel|Rösti|Kartoffelgnocchi|Maniok)\b", "Portion", 200),
    # Fresh fruit by the piece
    (r"^Apfel, roh", "Stück", 150),
    (r"^Birne, roh", "Stück", 160),
    (r"^Orange, roh", "Stück", 150),
    (r"^Banane, roh", "Stück", 120),
    (r"^Mandarine, roh", "Stück", 60),
    (r"^Kiwi, roh", "Stück", 70),
    (r"^(Pfirsich, gelb|Nektarine), roh", "Stück", 130),
    (r"^Aprikose, roh", "Stück", 40),
    (r"^(Pflaume|Zwetschge), roh", "Stück", 30),
    (r"^Zitrone, roh", "Stück", 60),
    (r"^Grapefruit", "Stück", 200),
    (r"^Kaki, roh", "Stück", 180),
    (r"^Mango, roh", "Stück", 250),
    (r"^Feige, roh", "Stück", 50),
    (r"^Passionsfrucht", "Stück", 20),
    (r"^Dattel", "Stück", 8),
    (r", (getrocknet|gedörrt|gefriergetrocknet)", "Portion", 30, {"Obst"}),
    # Bread and baked goods
    (r"^Toastbrot", "Scheibe", 25),
    (r"^Knäckebrot", "Scheibe", 10),
    (r"^Zwieback", "Stück", 10),
    (r"^(Maiswaffel|Vollkornreiswaffel)", "Stück", 8),
    (r"^Grissini", "Stück", 5),
    (r"^Schinkengipfeli", "Stück", 80),
    (r"gipfeli\b|^Gipfeli", "Stück", 45),
    (r"brötli\b|Bürli\b|^Semmeli|^Mütschli|weggli\b", "Stück", 60),
    (r"^(Butterzopf|Panettone)", "Scheibe", 40),
    (r"^[^ ,]*brot\b|^Brot\b", "Scheibe", 50, {"Getreide"}),
    (r"^(Mehl|[^ ,]*mehl|[^ ,]*stärke|Paniermehl)\b", "EL", 10),
    (r"^(Haferkleie|Weizenkleie|Weizenkeime\b|Leinsamen|Chia-Samen|Sesamsamen)", "EL", 10),
    (r"teig\b", "Portion", 100, {"Getreide"}),
    (r"(flocken|Flakes|Cornflakes|müesli|Müesli|Puffreis|Gepuff|Getreide-Kissen|Mais-Bällchen)", "Portion", 40,
     {"Getreide"}),
    (r"gekocht|otto\b|Spätzli|Polenta", "Portion", 200, {"Getreide"}),
    # Sweets and pastries
    (r"^(Lebkuchen)", "Stück", 30),
    (r"^Flammkuchen,", "Portion", 250),
    (r"wähe|kuchen\b|torte\b|^Cake|cake\b|gugelhopf|^Tarte|^Linzertorte", "Stück", 120),
    (r"^(Berliner|Donut|Nussgipfel|Nussschnecke|Birnwegge|Schoggibrötli)", "Stück", 70),
    (r"^Grittibänz", "Stück", 150),
    (r"^(Crèmeschnitte)", "Stück", 100),
    (r"^(Madeleine|Cookie|Florentiner|Biber|Getreideriegel|Kandierte Kastanien|Fasnachtschüechli)", "Stück", 25),
    (r"^(Amaretti|Basler Leckerli|Brunsli|Chräbeli|Haselnusskeks|Haselnussmakrone|Haselnussstängeli"
     r"|Kokosmakrone|Löffelbiscuit|Mailänderli|Meringue|Nuss-Stängeli|Petit Beurre|Prussien|Sablé"
     r"|Schümliguetzli|Spitzbube|Waffelguetzli|Willisauer Ringli|Zimtstern)", "Stück", 10),
    (r"^Waffel, frisch", "Stück", 70),
    (r"^(Cornet Glace|Glaceriegel|Wassereis)", "Stück", 70),
    (r"^(Rahmglace|Sorbet|Vanillecrème|Marroni-Püree|Tiramisu|Schokoladenmousse)", "Portion", 100),
    (r"^(Milchschokolade|Schokolade|Branchli)", "Portion", 25),
    # Sausages and cold cuts
    (r"^Cervelat", "Stück", 100),
    (r"^Wienerli im Teig", "Stück", 80),
    (r"^Wienerli", "Stück", 50),
    (r"^(Kalbsbratwurst|Schweinsbratwurst)", "Stück", 130),
    (r"^(Landjäger|Salametti)", "Stück", 50),
    (r"^Weisswurst", "Stück", 80),
    (r"Schüblig", "Stück", 120),
    (r"^Minipic", "Stück", 25),
    (r"^(Salami|Coppa|Bresaola|Trockenfleisch|Mostbröckli|Rohschinken)\b", "Scheibe", 15),
    (r"^(Hinterschinken|Vorderschinken|Cotto|Trutenbrust)\b", "Scheibe", 25),
    (r"^(Aufschnitt|Lyoner|Geflügellyoner|Mortadella|Bierwurst|Berner Zungenwurst|Fleischkäse)\b", "Scheibe", 20),
    (r"^(Kochspeck|Rohessspeck)", "Scheibe", 15),
    (r"^(Leberwurst)", "Portion", 30),
    (r"terrine|^Terrine", "Portion", 60),
    # Fish
    (r"^Rollmops", "Stück", 60),
    (r"^(Sardelle)", "Portion", 20),
    (r"^(Sardine im Öl|Sardine, in)", "Portion", 60),
    (r"^Thon\b", "Portion", 80),
    (r"^(Lachs, geräuchert|Forelle, geräuchert)", "Portion", 50),
    # Nuts, seeds and snacks
    (r"^(Baumnuss|Cashewnuss|Erdnuss|Haselnuss|Mandel|Paranuss|Pistazie|Pinienkerne|Kürbiskerne"
     r"|Sonnenblumenkerne|Samen, Kerne, Nüsse|Kokosnuss, getrocknet)\b(?!-)", "Portion", 25),
    (r"^Kokosnuss$", "Portion", 50),
    (r"^(Erdnuss-Flips|Pommes Chips|Popcorn|Cracker|Mais-Chips|Laugengebäck|Blätterteigstängel)", "Portion", 30),
    (r"^Erdnuss mit Schokolade", "Portion", 30),
    # Dishes and snacks by the piece
    (r"^Pizza", "Stück", 350),
    (r"^Kebab", "Stück", 350),
    (r"^(Sandwich|Hot Dog|Croque Monsieur)", "Stück", 150),
    (r"^Schnitzelbrot", "Stück", 200),
    (r"^(Burger mit|Cheeseburger)", "Stück", 150),
    (r"^Hamburger, doppelt", "Stück", 230),
    (r"^Burger, vegan", "Stück", 100),
    (r"^Frühlingsrolle", "Stück", 60),
    (r"^Samosa", "Stück", 50),
    (r"^(Bouillon|Gulaschsuppe|Bündner Gerstensuppe|Minestrone|Pilzsuppe|Tomatensuppe|Gazpacho)", "Portion", 250),
    (r"^(Birchermüesli|Griessbrei|Haferbrei|Milchreis)", "Portion", 200),
    (r"^(Rührei|Eieromeletten)", "Portion", 150),
    # Drinks that the source gives per 100 g
    (r"^(Kakaogetränk|Kokoswasser|Malzgetränk|Sojagetränk)", "Glas", 200),
]

# Everything else, by category; dishes of the source category "Gerichte" are a plate.
CATEGORY_DEFAULTS = {
    "Obst": ("Portion", 125),
    "Gemüse": ("Portion", 150),
    "Fleisch": ("Portion", 150),
    "Geflügel": ("Portion", 150),
    "Fisch": ("Portion", 150),
    "Getreide": ("Portion", 70),
    "Süsswaren": ("Portion", 30),
    "Milchprodukte": ("Portion", 150),
    "Getränke": ("Glas", 200),
    "Sonstige": ("Portion", 100),
}
DISH_DEFAULT = ("Portion", 250)


def unit_and_quantity(row):
    name, category, source_category = row["name"], row["category"], row["source_category"]
    if row["unit"] == "Liter":
        text = source_category + " " + name
        for pattern, litres in LITRE_RULES:
            if re.search(pattern, text):
                return "Liter", litres
        return "Liter", LITRE_DEFAULT
    for rule in NAME_RULES:
        pattern, unit, grams = rule[:3]
        only = rule[3] if len(rule) > 3 else None
        if only is not None and category not in only:
            continue
        if re.search(pattern, name):
            return unit, grams
    if any(part.startswith("Gerichte/") for part in source_category.split(";")):
        return DISH_DEFAULT
    return CATEGORY_DEFAULTS[category]


# ---------------------------------------------------------------------------------------------
# Shortening names to 50 characters

# Step 1: the cooking remarks of the source, in a short form.
REMARKS = [
    (r"\(ohne [Zz]u\w+ von (Fett (und|and) Salz|Salz und Fett)\)", "(o. Fett/Salz)"),
    (r"\(ohne [Zz]u\w+ von (\w+)\)", r"(o. \1)"),
    (r"ohne [Zz]u\w+ von (\w+)", r"o. \1"),
    (r"\(Durchschnitt exkl\. ", "(Ø exkl. "),
    (r"\(Durchschnitt aus ", "(Ø "),
    (r"\(Durchschnitt\b", "(Ø"),
    (r"\bDurchschnitt\b", "Ø"),
]

# Step 2: common words, abbreviated, one after the other.
WORDS = [
    ("gekocht", "gek."), ("vorgekochtes", "vorgek."), ("gebraten", "gebr."), ("gedünstet", "gedünst."),
    ("zubereitet", "zub."), ("hausgemacht", "hausg."), ("hausgmacht", "hausg."),
    ("ungebacken", "ungeb."), ("gebacken", "geb."), ("abgetropft", "abgetr."), ("angereichert", "angereich."),
    ("Vitaminen", "Vit."), ("Mineralien", "Min."), ("ungesalzen", "ungesalz."), ("ungezuckert", "ungez."),
    ("gezuckert", "gez."), ("pasteurisiert", "past."), ("getrocknet", "getr."), ("Konserve", "Kons."),
    ("Süssungsmittel", "Süssungsm."), ("Süssstoffen", "Süssst."), ("teilentrahmter", "teilentr."),
    ("halbentrahmter", "halbentr."), ("Geschnetzeltes", "Geschn."),
]
# Phrases tried together with the words, in this order.
PHRASES = [
    (r"\(mit (süssem )?(?=[A-ZÄÖÜ])", "("),  # "(mit Blätterteig)" -> "(Blätterteig)"
    (r"(\w+) oder (\w+)", r"\1/\2"),       # "Früchten oder Aroma" -> "Früchten/Aroma"
    (r"\b(und|and)\b", "u."),
    (r"\bCalcium\b", "Ca"),
    (r"\bSchokolade\b", "Schoko."),
]
# Step 4, after the remarks in parentheses have gone.
LAST_WORDS = [(r"\bmit\b", "m."), (r"\bohne\b", "o.")]

# Short forms made by hand where the steps above would lose what tells two foods apart.
OVERRIDES = {
    "Energy Drink mit Koffein, Taurin und Vitaminen mit Süssstoffen": "Energy Drink (Koffein, Taurin, Vit.), Süssstoffe",
    "Energy Drink mit Koffein, Taurin und Vitaminen, gezuckert": "Energy Drink (Koffein, Taurin, Vit.), gezuckert",
    "Gehacktes/Geschnetzeltes/Pätzli, vegetarisch aus Mykoprotein, roh":
        "Gehacktes/Geschn./Pätzli, veget., Mykoprotein, roh",
    "Getreide-Flakes aus Vollkornweizen und Reis mit roten Früchten": "Getreide-Flakes, Vollkornweizen/Reis, rote Früchte",
    "Getreide-Flakes aus Vollkornweizen und Reis mit Schokolade": "Getreide-Flakes, Vollkornweizen/Reis, Schokolade",
    "Getreide-Flakes aus Vollkornweizen und Reis, nature": "Getreide-Flakes, Vollkornweizen/Reis, nature",
    "Getreide-Kissen, gefüllt mit Schokolade und Haselnuss": "Getreide-Kissen mit Schokolade-Haselnuss-Füllung",
    "Johannisbeerwähe/-kuchen, hausgemacht (mit süssem Mürbeteig)": "Johannisbeerwähe/-kuchen, hausg. (Mürbeteig)",
    "Johannisbeerwähe/-kuchen, hausgemacht, gebacken (mit Kuchenteig)": "Johannisbeerwähe/-kuchen, hausg. (Kuchenteig)",
    "Johannisbeerwähe/-kuchen, hausgmacht, gebacken (mit Blätterteig)": "Johannisbeerwähe/-kuchen, hausg. (Blätterteig)",
    "Joghurtalternative aus Kokosnuss, mit Früchten oder Aroma, gezuckert":
        "Joghurtalternative Kokosnuss, Frucht/Aroma, gez.",
    "Joghurtalternative aus Mandel, mit Früchten oder Aroma, gezuckert": "Joghurtalternative Mandel, Frucht/Aroma, gez.",
    "Joghurtalternative aus Soja, mit Früchten oder Aroma, gezuckert": "Joghurtalternative Soja, Frucht/Aroma, gez.",
    "Joghurtalternative aus Soja, mit Früchten oder Aroma, gezuckert, mit Calcium und Vitaminen angereichert":
        "Joghurtalternative Soja, Frucht/Aroma, angereich.",
    "Joghurtalternative aus Soja, nature, mit Calcium und Vitaminen angereichert":
        "Joghurtalternative Soja, nature, m. Ca u. Vit.",
    "Malzgetränk mit Kakao, mit Vitaminen und Mineralien angereichert, Pulver": "Malzgetränk mit Kakao, angereichert, Pulver",
    "Malzgetränk mit Kakao, mit Vitaminen und Mineralien angereichert, zubereitet (mit Milch)":
        "Malzgetränk mit Kakao, angereichert, mit Milch",
    "Milchschokolade mit Crèmefüllung (Gianduja, Nougat)": "Milchschokolade, Crèmefüllung (Gianduja, Nougat)",
    "Müeslimischung, Getreideflocken mit Früchten und Nüssen, gezuckert": "Müeslimischung mit Früchten und Nüssen, gezuckert",
    "Müeslimischung, Getreideflocken mit Früchten und Nüssen, ungesüsst": "Müeslimischung mit Früchten und Nüssen, ungesüsst",
    "Pommes Frites (in HO Sonnenblumenöl frittiert), ungesalzen": "Pommes Frites (frittiert), ungesalzen",
    "Salz, Meersalz, Standard, weiss, ohne zugesetztes Jod und Fluor": "Salz, Meersalz, Standard, weiss, ohne Jod/Fluor",
    "Teigwaren, frisch, gefüllt mit Spinat und Ricotta, gekocht (ohne Zugabe von Fett und Salz)":
        "Teigwaren, frisch, Spinat-Ricotta-Füllung, gekocht",
    "Teigwaren, frisch, gefüllt mit Spinat und Ricotta, roh": "Teigwaren, frisch, Spinat-Ricotta-Füllung, roh",
}

PAREN = re.compile(r"\s*\([^()]*\)")


def tidy(text):
    text = re.sub(r"\s+", " ", text).strip()
    text = re.sub(r"\s+([,)])", r"\1", text)
    text = re.sub(r",+", ",", text)
    return text.strip(" ,")


def cut_at_word(text, limit):
    if len(text) <= limit:
        return text
    cut = text[:limit + 1]
    space = cut.rfind(" ")
    cut = cut[:space] if space > 0 else text[:limit]
    # No half remark: drop an opened, unclosed parenthesis with what follows it.
    if cut.count("(") > cut.count(")"):
        cut = cut[:cut.rfind("(")]
    return tidy(cut)


def shorten(name):
    """The readable form of a long name, at most MAX_NAME characters; short names stay as they are."""
    if len(name) <= MAX_NAME:
        return name
    if name in OVERRIDES:
        return OVERRIDES[name]
    steps = REMARKS + [(r"(?<![\w.])" + re.escape(w) + r"(?!\w)", s) for w, s in WORDS] + PHRASES
    text = name
    for pattern, repl in steps:
        text = tidy(re.sub(pattern, repl, text))
        if len(text) <= MAX_NAME:
            return text
    # Parenthesised remarks go, the last one first.
    while len(text) > MAX_NAME and PAREN.search(text):
        last = list(PAREN.finditer(text))[-1]
        text = tidy(text[:last.start()] + text[last.end():])
    for pattern, repl in LAST_WORDS:
        if len(text) <= MAX_NAME:
            break
        text = tidy(re.sub(pattern, repl, text))
    return cut_at_word(text, MAX_NAME)


def unique_names(names):
    """The names shortened; fails when two of them would be equal without regard to case."""
    result = [shorten(n) for n in names]
    seen = {}
    for original, short in zip(names, result):
        key = short.casefold()
        if key in seen:
            raise ValueError(f"{original!r} and {seen[key]!r} both become {short!r}; add a short form to OVERRIDES")
        seen[key] = original
    return result


# ---------------------------------------------------------------------------------------------

def number(text, what):
    text = text.strip()
    if text == "":
        return "0"
    float(text)  # raises on anything that is no number
    if text.startswith(".") or "," in text:
        raise ValueError(f"unexpected number {text!r} in {what}")
    return text


def quantity_text(q):
    return f"{q:g}"


def build(source_path):
    with open(source_path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    names = [r["name"].replace("'", "\u2019") for r in rows]
    short = unique_names(names)
    out = []
    for row, name in zip(rows, short):
        if row["category"] not in CATEGORIES:
            raise ValueError(f"unknown category {row['category']!r} of {row['name']!r}")
        unit, qty = unit_and_quantity(row)
        assert unit in UNITS, unit
        out.append([name] + [number(row[n], row["name"]) for n in NUTRIENTS]
                   + [SHIPPED_CATEGORY.get(row["category"], row["category"]), unit, quantity_text(qty)])
    folded = [r[0].casefold() for r in out]
    assert len(set(folded)) == len(folded), "names are not unique"
    assert all(len(r[0]) <= MAX_NAME and "'" not in r[0] for r in out)
    shortened = [(a, b) for a, b in zip(names, short) if a != b]
    return out, shortened


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", nargs="?", default=DEFAULT_SOURCE)
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT)
    parser.add_argument("-v", "--verbose", action="store_true", help="list the shortened names")
    args = parser.parse_args()
    rows, shortened = build(args.source)
    with open(args.output, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        writer.writerow(HEADER)
        writer.writerows(rows)
    if args.verbose:
        for long_name, short_name in shortened:
            print(f"{len(short_name):2d} {short_name}  <=  {long_name}")
    print(f"{len(rows)} foods written to {os.path.relpath(args.output)}, {len(shortened)} names shortened",
          file=sys.stderr)


if __name__ == "__main__":
    main()
