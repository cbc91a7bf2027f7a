; The colours of the bank-0C picture (tiles from 0C:4C92, map from 0C:6492), drawn with the LCD
; off by two callers that far-jump here: the screen of 0C:45B6, whose OBJ colours follow the
; colour variant and are kept in 0xD240, and the game-over state 5 (0x27AF). Each asks for its
; palettes at the next VBlank, loads the picture's attribute map into VRAM bank 1 and far-jumps
; back with bank 0x0C.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $27

; The attribute maps of the game-over picture and of the screen.
.data $4000, $447F

; The further entries inside both hooks are the places the dispatcher resumes them at.
.body $4480, $4504
.entry func_27_4480
    ldh a, [hFFF6]
    cp $01
.assert $4484
; Resume point of the picture hook: the OBJ set 26:705A unless the variant is 1.
.entry func_27_4484
    jr z, .variant_1
    ld a, $70           ; 26:705A
    ld [sA1DE], a
    ld a, $5A
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    ld hl, $705A
    jr func_27_44a6.obj_set
.variant_1:
    ld a, $70           ; 26:709A
    ld [sA1DE], a
    ld a, $9A
    ld [sA1DF], a
    ld a, $02
.assert $44A6
; Resume point of the picture hook: the OBJ set through 0xD200 into 0xD240, the BG set.
.entry func_27_44a6
    ld [hFFF8], a
    ld hl, $709A
.obj_set:
    ; The OBJ set passes through 0xD200 on its way to 0xD240.
    ld a, $02
    ld [rSVBK], a
    call func_1905
.assert $44B4
    ld hl, wD200
    ld de, wD240
    ld bc, $0040
    call func_0336
.assert $44C0
    ld a, $70           ; 26:7042
    ld [sA1DC], a
    ld a, $42
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld hl, $7042
    call func_1905
.assert $44D5
    ld a, $00
    ld [rSVBK], a
    ld a, $03
    ld [hFFF8], a
    ld hl, rVBK
    set 0, [hl]
.assert $44E4
; Resume point of the picture hook: the screen's attribute map 27:4240 to 0x9800.
.entry func_27_44e4
    ld hl, $4240
    ld de, $9800
.assert $44EA
; Resume point of the picture hook: the attribute map's copy (0x240 bytes).
.entry func_27_44ea
    ld bc, $0240
    call func_0336
.assert $44F0
; Resume point of the picture hook: VRAM bank 0 again, BGP 0xE4.
.entry func_27_44f0
    ld hl, rVBK
    res 0, [hl]
    ld a, $E4
    ld [sA27E], a
.assert $44FA
; Resume point of the picture hook: rBGP written, then back to 0C:4631.
.entry func_27_44fa
    ld [rBGP], a        ; three-byte store: the far jump ends at 0x4504
    ld a, $0C
    ld hl, $4631
    jp func_191a
.assert $4505
.endbody

.body $4505, $454A
; The game-over picture's colour hook: palette pointers, request 3, attribute map, scroll 0.
.entry func_27_4505
    xor a
.assert $4506
; Resume point of the game-over hook: the tile-set selector cleared, the BG pointer.
.entry func_27_4506
    ld [sA21A], a
    ld a, $7C           ; 26:7C39
    ld [sA1DC], a
    ld a, $39
.assert $4510
; Resume point of the game-over hook: the OBJ pointer, request 3, the attribute map.
.entry func_27_4510
    ld [sA1DD], a
    ld a, $7C           ; 26:7C51
    ld [sA1DE], a
    ld a, $51
    ld [sA1DF], a
    ld a, $03
    ld [hFFF8], a
    ld hl, rVBK
    set 0, [hl]
    ld hl, $4000
    ld de, $9800
    ld bc, $0240
.assert $4530
; Resume point of the game-over hook: the attribute map's copy, then scroll 0.
.entry func_27_4530
    call func_0336
.assert $4533
    ld hl, rVBK
    res 0, [hl]
    xor a
    ld [sA2B0], a
    ld [sA2B1], a
    ldh [rSCY], a
    ldh [rSCX], a
    ld a, $0C
.assert $4545
    ld hl, $27E5
.assert $4548
    jp func_191a
.assert $454B
.endbody
